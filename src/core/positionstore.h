#pragma once
// The scroll position kept between runs: section "TSaverForm" of an INI file
// named after the executable with the extension ".INI", in the user's
// configuration folder, beside the window-placement keys.
#include <cstdint>
#include <string>

namespace tavrel {

struct WindowPlacement {
    int flags = 0;
    int showCmd = 1;           // 1 normal, 2 minimised, 3 maximised
    int pixelsPerInch = 96;
    int screenWidth = 0;       // pixels; names the screen-size keys
    int screenHeight = 0;
    int minX = -1, minY = -1, maxX = -1, maxY = -1;
    int left = 0, top = 0, right = 0, bottom = 0;   // normal rectangle
};

struct RestoredPlacement {
    bool found = false;        // MinMaxPos or NormPos present and PixelsPerInch matches
    int left = 0, top = 0;     // already defaulted to the current edge where missing
    int showCmd = 1;           // normalised to 1, 2 or 3
};

class PositionStore final {
public:
    // exeFileName: "Tavrel.scr" gives "Tavrel.INI"; a folder part is dropped, a
    // name without extension gets ".INI" appended.
    static std::string fileNameFor(const std::string &exeFileName);

    explicit PositionStore(std::string path);
    const std::string &path() const { return m_path; }

    // The restore order: FormVersion (< 0: nothing restored, returns currentPosition),
    // then the placement keys, then ScrollBar1_Position with the current position as
    // default; a text that is not a valid integer gives 0. The result is not clamped.
    // Never throws: an unreadable file, or one over IniFile::MaxFileSize, behaves
    // as a file without the keys.
    int restorePosition(int currentPosition) const;
    // An absent PixelsPerInch counts as the current value; numbers that are not
    // valid integers count as missing.
    RestoredPlacement restorePlacement(int screenWidth, int screenHeight, int pixelsPerInch,
                                       int currentLeft, int currentTop) const;

    // Writes every key in order as one atomic replacement of the file (one rename
    // instead of ten at every close): either all keys are written or, when the
    // write is refused, none, and WriteError names the file's full path. A file
    // over IniFile::MaxFileSize is left as it is (FileTooLargeError).
    void save(const WindowPlacement &placement, bool visible, int position);

private:
    std::string m_path;
};

} // namespace tavrel
