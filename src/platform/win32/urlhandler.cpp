/*
 * Asks the shell whether a command is registered for opening http addresses, and hands addresses
 * to the default handler without reporting the outcome.
 */
#include "platform/urlhandler.h"

#include "platform/win32/wintext.h"

#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

namespace tavrel {

using win::widen;

bool hasHtmlHandler()
{
    wchar_t command[1024];
    DWORD size = 1024;
    return AssocQueryStringW(ASSOCF_NONE, ASSOCSTR_COMMAND, L"http", L"open", command, &size) == S_OK;
}

void openUrl(const std::string &url)
{
    ShellExecuteW(nullptr, nullptr, widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace tavrel
