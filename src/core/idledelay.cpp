/*
 * Turns three kinds of text into a delay in seconds: the stored setting, the minutes typed in the
 * dialog, and the configuration of GNOME or KDE. It also words the sentences that compare the
 * saver's delay with the desktop's. A read goes from the folder to the INI text, through the
 * number parser and into the bounds; a write stores the seconds as given, so the bounds take
 * effect when they are read back. These are free functions that share no state, and only the read
 * and write functions touch the disk.
 */
#include "core/idledelay.h"

#include "core/inifile.h"
#include "core/inttext.h"
#include "core/settings.h"

#include <algorithm>
#include <cstdint>

namespace tavrel {

namespace {

std::string settingsFile(const std::string &settingsDir)
{
    std::string path = settingsDir;
    // An empty folder gets no separator, which keeps the result a bare relative name instead of a
    // file in the root.
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += '/';
    return path + "tavrelsvr.ini";
}

int clampSeconds(std::int64_t seconds)
{
    // The bounds are applied in 64 bits, before the narrowing, so the cast cannot lose digits: 5
    // gives 60 and 3000000 gives 2147483.
    return static_cast<int>(std::clamp<std::int64_t>(seconds, MinIdleSeconds, MaxIdleSeconds));
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

std::string minutesWord(int minutes)
{
    return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

// Whole minutes, rounded to the nearest, at least one.
int roundedMinutes(int seconds)
{
    // Adding half a minute before the integer division rounds halves up: 89 gives 119 / 60 = 1, 90
    // gives 120 / 60 = 2, and 0 is raised to 1.
    return std::max(1, (seconds + 30) / 60);
}

} // namespace

IdleDelayReading idleDelayFromText(std::string_view text)
{
    IdleDelayReading reading;
    if (text.empty())
        return reading;
    const std::optional<std::int32_t> value = tryStrToInt(text);
    if (!value) {
        // The seconds keep their default here; only the rejected text is passed on for the report.
        reading.badText = std::string(text);
        return reading;
    }
    reading.seconds = clampSeconds(*value);
    return reading;
}

IdleDelayReading readIdleDelay(const std::string &settingsDir)
{
    const std::optional<IniText> ini = IniFile(settingsFile(settingsDir)).load();
    if (!ini)
        return {};
    return idleDelayFromText(ini->readString(SettingsSection, IdleDelayKey, ""));
}

void writeIdleDelay(const std::string &settingsDir, int seconds)
{
    IniFile(settingsFile(settingsDir)).writeString(SettingsSection, IdleDelayKey, std::to_string(seconds));
}

std::string idleMinutesText(int seconds)
{
    return std::to_string(roundedMinutes(seconds));
}

std::optional<int> idleSecondsFromMinutes(std::string_view text)
{
    const std::optional<std::int32_t> minutes = tryStrToInt(text);
    if (!minutes)
        return std::nullopt;
    // Widened before multiplying, because 40000000 minutes would be 2400000000 seconds, more than
    // 32 signed bits hold.
    return clampSeconds(std::int64_t{*minutes} * 60);
}

std::optional<int> gnomeIdleDelayFromGsettings(std::string_view output)
{
    std::string_view s = trimmed(output);
    // GVariant text of a uint32: "uint32 300".
    constexpr std::string_view prefix = "uint32 ";
    if (s.substr(0, prefix.size()) == prefix)
        s.remove_prefix(prefix.size());
    // Ten digits are enough for the largest uint32, 4294967295, and keep std::stoll from throwing.
    // A sign or an inner blank fails the digit test.
    if (s.empty() || s.size() > 10 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const std::int64_t value = std::stoll(std::string(s));
    return static_cast<int>(std::min<std::int64_t>(value, MaxIdleSeconds));
}

int kdeLockDelayFromConfig(std::string_view text)
{
    bool inDaemon = false;
    int minutes = 5;
    bool autolock = true;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (!line.empty() && line.front() == '[') {
            // Any other header ends the section, and a later [Daemon] resumes it. The match is
            // exact, letter case included.
            inDaemon = line == "[Daemon]";
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!inDaemon || eq == std::string_view::npos)
            continue;
        const std::string_view key = trimmed(line.substr(0, eq)), value = trimmed(line.substr(eq + 1));
        if (key == "Timeout") {
            // A Timeout that is negative or not a number leaves the earlier value standing; of
            // several valid ones the last wins.
            if (const std::optional<std::int32_t> m = tryStrToInt(value); m && *m >= 0)
                minutes = *m;
        } else if (key == "Autolock") {
            autolock = value != "false";
        }
    }
    if (!autolock)
        return 0;
    return static_cast<int>(std::min<std::int64_t>(std::int64_t{minutes} * 60, MaxIdleSeconds));
}

std::string desktopDelayText(std::optional<int> desktopSeconds)
{
    if (!desktopSeconds)
        return {};
    if (*desktopSeconds == 0)
        return "The desktop itself never blanks the screen";
    return "The desktop itself blanks the screen after " + minutesWord(roundedMinutes(*desktopSeconds));
}

bool saverComesTooLate(int saverSeconds, std::optional<int> desktopSeconds)
{
    // Equal delays count as too late: 300 against 300 is true. An unknown delay or 0 (never) gives
    // false.
    return desktopSeconds && *desktopSeconds > 0 && saverSeconds >= *desktopSeconds;
}

std::string saverTooLateMessage(int saverSeconds, int desktopSeconds)
{
    return "The desktop blanks or locks the screen after " + minutesWord(roundedMinutes(desktopSeconds))
           + ", before the saver's " + minutesWord(roundedMinutes(saverSeconds))
           + ", so the saver would not be seen. Set a shorter time here, or a longer one in the desktop's own "
             "settings";
}

} // namespace tavrel
