#pragma once
// INI files with the behaviour of the classic private-profile functions:
//  - an absent file, section or key gives the caller's default;
//  - section and key names match without regard to letter case, and so does the
//    file name within its folder (tavrelsvr.ini and TAVRELSVR.INI are one file);
//  - a write replaces the value of an existing key in place, or adds the key at
//    the end of its section, adding the section at the end of the file and
//    creating the file when needed; every other line stays byte for byte;
//  - values are trimmed of surrounding blanks and cut at 2047 characters on read.
// Every operation reads the file once (at most MaxFileSize bytes: a larger file
// is refused with FileTooLargeError and never replaced) and parses it once;
// several keys are read from one IniText and written in one replacement. A write
// replaces the file atomically through the FileAccess, so a failed write leaves
// the previous file whole; a refused write throws WriteError with the path.
//
// The format, byte for byte (the file is taken as bytes; NUL bytes and any other
// byte are ordinary characters, letter case is folded for ASCII only):
//  - A UTF-8 byte-order mark (EF BB BF) at the very start is not part of the
//    first line: it is read as if absent and kept when the file is written back.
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
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrel {

class FileAccess;

using IniKeyValues = std::vector<std::pair<std::string, std::string>>;

// The text of one INI file, parsed once: reads of any number of keys look only
// at the lines of their section. Memory beyond the text itself is one small
// record per section header.
class IniText final {
public:
    explicit IniText(std::string content);

    const std::string &content() const { return m_content; }

    // The value of the first key of that name in the first section of that name,
    // unquoted and cut as described above; nullopt when absent.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;

    // The text with every key of keyValues written into the section, in one pass:
    // the same text as writing the keys one after another. A key named twice
    // (case-blind) takes its last value.
    std::string withValues(std::string_view section, const IniKeyValues &keyValues) const;

private:
    // Offsets, not views: a moved IniText's short content moves to another
    // buffer (the small-string optimisation), and views into it would dangle.
    struct Header {
        std::size_t nameBegin, nameSize;   // the section name within m_content
        std::size_t bodyBegin;   // first byte after the header line
        std::size_t bodyEnd;     // start of the next header line, or the end
    };
    const Header *findSection(std::string_view section) const;

    std::string m_content;
    std::size_t m_textBegin = 0;   // after a byte-order mark
    std::vector<Header> m_headers;
};

class IniFile final {
public:
    // Larger files are refused. Settings and position files hold a few hundred
    // bytes; a megabyte is thousands of times that, yet small enough that
    // reading and parsing it stays instant and costs a few megabytes at most.
    static constexpr std::size_t MaxFileSize = 1024 * 1024;

    // path: folder and file name; the name is looked up case-blind in the folder.
    // The first form uses the standard FileAccess.
    explicit IniFile(std::string path);
    IniFile(std::string path, const FileAccess &files);

    // The existing file the path names (case-blind), or the path as given. The
    // exact name wins; among several case-blind matches the first in byte order.
    std::string resolvedPath() const;
    // True when a regular file (not a folder) of that name exists.
    bool exists() const;

    // The file's text in one read; nullopt when the file is absent or cannot be
    // read. Throws FileTooLargeError for a file over MaxFileSize.
    std::optional<IniText> load() const;

    // One key in one read. An unreadable or damaged file reads as absent; only a
    // file over MaxFileSize throws (FileTooLargeError).
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    // Several keys of one section in one atomic replacement of the file: either
    // all are written or (WriteError, FileTooLargeError) none.
    void writeStrings(std::string_view section, const IniKeyValues &keyValues);

    // The text transformations behind the two calls, for tests and fuzzing.
    static std::string readFromText(std::string_view content, std::string_view section,
                                    std::string_view key, std::string_view defaultValue);
    static std::string writeToText(std::string_view content, std::string_view section,
                                   std::string_view key, std::string_view value);

private:
    std::string m_path;
    const FileAccess *m_files;
};

} // namespace tavrel
