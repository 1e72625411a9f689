#pragma once
// Opening the dialog's web and mail links with the desktop's own handler.
// POSIX: urlhandler.cpp; Windows: win32/urlhandler.cpp.
#include <string>

namespace tavrel {

// True when the desktop names a default application for web pages (POSIX:
// xdg-mime's answer for text/html is not empty, asked with a 2 s limit;
// Windows: the http protocol has an open command).
bool hasHtmlHandler();
// Hands a web or mail address to the desktop's default application; the
// outcome is not examined.
void openUrl(const std::string &url);

} // namespace tavrel
