#include "platform/instanceguard.h"

#include "platform/win32/wintext.h"

#include <windows.h>

namespace tavrel {

using win::widen;

std::string InstanceGuard::lockPath(const std::string &name) { return name; }

InstanceGuard::InstanceGuard(const std::string &name)
{
    // The mutex exists as long as any copy holds a handle to it; Windows
    // closes the handle however the process ends.
    const HANDLE handle = CreateMutexW(nullptr, FALSE, widen(lockPath(name)).c_str());
    m_taken = handle && GetLastError() == ERROR_ALREADY_EXISTS;
    if (handle)
        m_native = reinterpret_cast<std::intptr_t>(handle);
}

InstanceGuard::~InstanceGuard()
{
    if (m_native != -1)
        CloseHandle(reinterpret_cast<HANDLE>(m_native));
}

} // namespace tavrel
