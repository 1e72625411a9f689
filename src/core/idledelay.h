#pragma once
// The idle time after which the saver starts by itself: the settings key, its
// bounds, how the dialog shows it in minutes, and the desktop's own blanking
// delay that it must come before to be seen.
#include <optional>
#include <string>
#include <string_view>

namespace tavrel {

inline constexpr const char *IdleDelayKey = "idle delay";
// Ten minutes, unless the settings say otherwise.
inline constexpr int DefaultIdleSeconds = 600;
// A saver that starts after less than a minute would interrupt reading.
inline constexpr int MinIdleSeconds = 60;
// Idle watches count in milliseconds in a signed 32-bit number: about 24 days.
inline constexpr int MaxIdleSeconds = 2147483;

// The key's value as read: the delay used, and the text when it was not a
// number (reported as "'…' is not a valid integer value"; the default is used).
struct IdleDelayReading {
    int seconds = DefaultIdleSeconds;
    std::optional<std::string> badText;
};

// Empty text (no key) gives the default; a number outside the bounds is
// brought to the nearest bound.
IdleDelayReading idleDelayFromText(std::string_view text);
// The key of tavrelsvr.ini in `settingsDir` (ending in its separator); the
// default when the file or the key is absent. Throws FileTooLargeError.
IdleDelayReading readIdleDelay(const std::string &settingsDir);
// Writes the key alone, keeping every other line. Throws WriteError.
void writeIdleDelay(const std::string &settingsDir, int seconds);

// The dialog's field: whole minutes, rounded to the nearest, at least one.
std::string idleMinutesText(int seconds);
// The seconds for the field's text, within the bounds; nothing when the text
// is not a number.
std::optional<int> idleSecondsFromMinutes(std::string_view text);

// The desktop's own blanking or locking delay, in seconds; 0 for never.
// GNOME: `gsettings get org.gnome.desktop.session idle-delay` prints "uint32 300".
std::optional<int> gnomeIdleDelayFromGsettings(std::string_view output);
// KDE: kscreenlockerrc's [Daemon] Timeout (minutes, 5 when absent), 0 when
// Autolock is false.
int kdeLockDelayFromConfig(std::string_view kscreenlockerrc);

// The line beside the field about the desktop's own delay; empty when it is
// not known.
std::string desktopDelayText(std::optional<int> desktopSeconds);
// True when the desktop blanks first, so that the saver would never be seen.
bool saverComesTooLate(int saverSeconds, std::optional<int> desktopSeconds);
// The "Information" text for that case.
std::string saverTooLateMessage(int saverSeconds, int desktopSeconds);

} // namespace tavrel
