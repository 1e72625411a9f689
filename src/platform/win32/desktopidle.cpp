#include "platform/desktopidle.h"

#include "core/errors.h"

#include <windows.h>

namespace tavrel {

// Windows has no blanking of its own beside the screen saver: its timeout is
// the saver's.
std::optional<int> desktopBlankDelay() { return std::nullopt; }

std::optional<int> systemIdleDelay()
{
    int seconds = 0;
    if (!SystemParametersInfoW(SPI_GETSCREENSAVETIMEOUT, 0, &seconds, 0))
        return std::nullopt;
    return seconds;
}

void setSystemIdleDelay(int seconds)
{
    if (!SystemParametersInfoW(SPI_SETSCREENSAVETIMEOUT, static_cast<UINT>(seconds), nullptr,
                               SPIF_UPDATEINIFILE | SPIF_SENDCHANGE))
        throw WriteError("HKEY_CURRENT_USER\\Control Panel\\Desktop");
}

} // namespace tavrel
