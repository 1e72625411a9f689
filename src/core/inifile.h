#pragma once
// INI files with the behaviour of the classic private-profile functions:
//  - an absent file, section or key gives the caller's default;
//  - section and key names match without regard to letter case, and so does the
//    file name within its folder (tavrelsvr.ini and TAVRELSVR.INI are one file);
//  - a write replaces the value of an existing key in place, or adds the key at
//    the end of its section, adding the section at the end of the file and
//    creating the file when needed; every other line stays byte for byte;
//  - values are trimmed of surrounding blanks and cut at 2047 characters on read.
// Every call opens, uses and releases the file. A write replaces the file
// atomically (temporary file in the same folder, then rename), so a failed write
// leaves the previous file whole; a refused write throws WriteError with the path.
//
// The format, byte for byte (the file is taken as bytes; NUL bytes and any other
// byte are ordinary characters, letter case is folded for ASCII only):
//  - Lines end with "\n"; a "\r" before it is not part of the line's text but is
//    kept when the line is written back.
//  - A line whose first non-blank character is '[' is a section header; the name
//    runs to the first ']' (or the end of the line) and is trimmed of blanks.
//  - A line whose first non-blank character is ';' or '#' is a comment, never a key.
//  - Any other line holding '=' is a key line: the key is the text before the
//    first '=', the value the text after it, both trimmed of blanks (space, tab).
//    A line without '=' and lines before the first header belong to no key.
//  - A value wholly enclosed in a matching pair of double or single quotes is
//    read without them; then it is cut at 2047 bytes.
//  - Duplicate sections and duplicate keys: the first one wins, for reads and
//    writes alike; later ones are kept in the file but never seen.
//  - A replaced key line becomes "key=value", keeping the key's own spelling from
//    the line and the line's ending. A new key goes after the last key line of
//    its section (after the header when it has none), so blank lines that close
//    the section stay after it. A new section goes at the end of the file.
//  - New lines end with "\r\n" when the file's first line ends so, else "\n".
//  - A value to write that holds "\r" or "\n" has them replaced by blanks, so a
//    write can never add lines of its own.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrel {

class IniFile final {
public:
    // path: folder and file name; the name is looked up case-blind in the folder.
    explicit IniFile(std::string path);

    // The existing file the path names (case-blind), or the path as given. The
    // exact name wins; among several case-blind matches the first in byte order.
    std::string resolvedPath() const;
    // True when a regular file (not a folder) of that name exists.
    bool exists() const;

    // Never throws for an unreadable or damaged file: it reads as absent.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    // Several keys of one section in one atomic replacement of the file: either
    // all are written or (WriteError) none.
    void writeStrings(std::string_view section,
                      const std::vector<std::pair<std::string, std::string>> &keyValues);

    // The text transformations behind the two calls, for tests and fuzzing.
    static std::string readFromText(std::string_view content, std::string_view section,
                                    std::string_view key, std::string_view defaultValue);
    static std::string writeToText(std::string_view content, std::string_view section,
                                   std::string_view key, std::string_view value);

    // Test seam: when set, every write stops after the temporary file is complete
    // and before it replaces the file, as an interrupted write would (WriteError).
    static void setFailBeforeRenameForTest(bool fail);

private:
    void replaceContent(std::string_view section,
                        const std::vector<std::pair<std::string, std::string>> &keyValues);

    std::string m_path;
};

} // namespace tavrel
