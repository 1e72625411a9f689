/*
 * Keeps the scroll position and the window placement in one section of an INI file. save writes
 * all the keys together, and the two restore methods each load the file afresh and read their own
 * part of it. Restoring falls back to the caller's current values when the file is absent or its
 * FormVersion is negative, whereas errors from save reach the caller. Numbers are parsed with
 * tryStrToInt, so stored text follows the same rules as the settings.
 */
#include "core/positionstore.h"

#include "core/inifile.h"
#include "core/inttext.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrel {

namespace {

constexpr const char *Section = "TSaverForm";

// The size becomes part of the key, as in "NormPos(1920x1080)", so each screen size keeps its own
// entry.
std::string screenKey(const char *base, int width, int height)
{
    return std::string(base) + "(" + std::to_string(width) + "x" + std::to_string(height) + ")";
}

std::string fourNumbers(int a, int b, int c, int d)
{
    return std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + ","
           + std::to_string(d);
}

// The n-th comma-separated number of text, or fallback when missing or invalid.
int numberAt(std::string_view text, int index, int fallback)
{
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos)
            return fallback;
        start = comma + 1;
    }
    // With no further comma, find gives npos and the oversized count makes substr run to the end
    // of the text. For "10,20,30,40" and index 1, start is 3 and the next comma is at 5, which
    // leaves "20".
    std::string_view field = text.substr(start, text.find(',', start) - start);
    // tryStrToInt skips leading spaces but refuses anything after the digits, so trailing blanks
    // have to go first.
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t'))
        field.remove_suffix(1);
    return tryStrToInt(field).value_or(fallback);
}

// A missing or unreadable version counts as 0, which the restore methods accept; only a negative
// number stops them.
int formVersion(const IniText &ini)
{
    return tryStrToInt(ini.readString(Section, "FormVersion", "0")).value_or(0);
}

} // namespace

std::string PositionStore::fileNameFor(const std::string &exeFileName)
{
    std::string name = exeFileName.substr(exeFileName.rfind('/') + 1);   // npos + 1 == 0
    // Only the last extension is cut, so "a.b.scr" gives "a.b.INI". A dot at the very start
    // belongs to the name: ".saver" gives ".saver.INI".
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot != 0)
        name.erase(dot);
    return name + ".INI";
}

PositionStore::PositionStore(std::string path) : m_path(std::move(path)) {}

int PositionStore::restorePosition(int currentPosition) const
{
    try {
        const std::optional<IniText> file = IniFile(m_path).load();
        if (!file)
            return currentPosition;
        const IniText &ini = *file;
        if (formVersion(ini) < 0)
            return currentPosition;
        // A missing key yields the current position as text, which parses back to the same number.
        // The 0 below is therefore for text that is there but is not an integer.
        const std::string text =
            ini.readString(Section, "ScrollBar1_Position", std::to_string(currentPosition));
        return tryStrToInt(text).value_or(0);   // readString has trimmed the blanks
    } catch (...) {
        // Reading the store never fails: out of memory and the like read as no keys.
        return currentPosition;
    }
}

RestoredPlacement PositionStore::restorePlacement(int screenWidth, int screenHeight,
                                                  int pixelsPerInch, int currentLeft,
                                                  int currentTop) const
{
    // Filled with the current edges first, so every early return hands back a usable result with
    // found still false.
    RestoredPlacement result;
    result.left = currentLeft;
    result.top = currentTop;
    try {
        const std::optional<IniText> file = IniFile(m_path).load();
        if (!file)
            return result;
        const IniText &ini = *file;
        if (formVersion(ini) < 0)
            return result;
        (void)ini.readString(Section, "Flags", "");   // read for completeness, not used
        // The key for this screen size comes first and the plain key is the fallback. The
        // MinMaxPos text only helps decide whether a placement was found; its numbers are not
        // used.
        std::string minMax = ini.readString(Section, screenKey("MinMaxPos", screenWidth, screenHeight), "");
        if (minMax.empty())
            minMax = ini.readString(Section, "MinMaxPos", "");
        std::string norm = ini.readString(Section, screenKey("NormPos", screenWidth, screenHeight), "");
        if (norm.empty())
            norm = ini.readString(Section, "NormPos", "");
        const int storedPpi =
            tryStrToInt(ini.readString(Section, "PixelsPerInch", "")).value_or(pixelsPerInch);
        // Coordinates saved at another pixel density are dropped as a whole rather than scaled.
        if ((minMax.empty() && norm.empty()) || storedPpi != pixelsPerInch)
            return result;
        result.found = true;
        // norm may be empty here when only MinMaxPos was found; numberAt then returns the current
        // edges.
        result.left = numberAt(norm, 0, currentLeft);
        result.top = numberAt(norm, 1, currentTop);
        // 6 and 7 are folded into 2, and a missing, invalid or other value becomes 1, so callers
        // see just 1, 2 or 3.
        switch (tryStrToInt(ini.readString(Section, "ShowCmd", "")).value_or(1)) {
        case 2: case 6: case 7: result.showCmd = 2; break;
        case 3: result.showCmd = 3; break;
        default: result.showCmd = 1; break;
        }
    } catch (...) {
        return result;
    }
    return result;
}

void PositionStore::save(const WindowPlacement &placement, bool visible, int position)
{
    // Each text is stored under both its screen-size key and the plain key, which lets a later run
    // on another screen size still find the latest placement.
    const std::string minMax =
        fourNumbers(placement.minX, placement.minY, placement.maxX, placement.maxY);
    // The order matters: restorePlacement reads field 0 as left and field 1 as top.
    const std::string norm =
        fourNumbers(placement.left, placement.top, placement.right, placement.bottom);
    // The key names must match those the restore methods read, and FormVersion has to stay
    // non-negative or the next run would ignore the file.
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"FormVersion", "0"},
        {"Flags", std::to_string(placement.flags)},
        {"ShowCmd", std::to_string(placement.showCmd)},
        {"PixelsPerInch", std::to_string(placement.pixelsPerInch)},
        {screenKey("MinMaxPos", placement.screenWidth, placement.screenHeight), minMax},
        {"MinMaxPos", minMax},
        {screenKey("NormPos", placement.screenWidth, placement.screenHeight), norm},
        {"NormPos", norm},
        {"Visible", visible ? "1" : "0"},
        {"ScrollBar1_Position", std::to_string(position)},
    };
    IniFile ini(m_path);
    ini.writeStrings(Section, keys);
}

} // namespace tavrel
