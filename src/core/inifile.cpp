#include "core/inifile.h"

#include "core/errors.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrel {

namespace {

// The read buffer of the classic functions is 2048 bytes with the final NUL.
constexpr std::size_t MaxValueLength = 2047;

bool g_failBeforeRename = false;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

std::string_view trimmed(std::string_view s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

enum class LineKind { Other, Header, Comment, Key };

// One line of the file: text is [begin, textEnd), the terminator ("\n" or
// "\r\n", none on an unterminated last line) runs to end.
struct Line {
    std::size_t begin = 0;
    std::size_t textEnd = 0;
    std::size_t end = 0;
    LineKind kind = LineKind::Other;
    std::string_view name;    // section name of a header, key of a key line (trimmed)
    std::string_view value;   // raw value of a key line, trimmed
};

std::vector<Line> parseLines(std::string_view content)
{
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < content.size()) {
        Line line;
        line.begin = pos;
        const std::size_t nl = content.find('\n', pos);
        line.end = nl == std::string_view::npos ? content.size() : nl + 1;
        line.textEnd = nl == std::string_view::npos ? content.size() : nl;
        if (line.textEnd > line.begin && content[line.textEnd - 1] == '\r')
            --line.textEnd;
        pos = line.end;

        const std::string_view text = trimmed(content.substr(line.begin, line.textEnd - line.begin));
        if (!text.empty() && text.front() == '[') {
            line.kind = LineKind::Header;
            const std::size_t close = text.find(']');
            line.name = trimmed(text.substr(1, close == std::string_view::npos ? std::string_view::npos
                                                                              : close - 1));
        } else if (!text.empty() && (text.front() == ';' || text.front() == '#')) {
            line.kind = LineKind::Comment;
        } else if (const std::size_t eq = text.find('='); eq != std::string_view::npos) {
            line.kind = LineKind::Key;
            line.name = trimmed(text.substr(0, eq));
            line.value = trimmed(text.substr(eq + 1));
        }
        lines.push_back(line);
    }
    return lines;
}

std::size_t findSection(const std::vector<Line> &lines, std::string_view section)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == LineKind::Header && equalsNoCase(lines[i].name, section))
            return i;
    }
    return lines.size();
}

// Ends the text so far, the content's last line, when it has no "\n". A lone
// "\r" there is already that line's ending as the reader sees it, so it only
// gets the "\n": adding a whole new ending would put the "\r" into its text.
void endLastLine(std::string &out, std::string_view eol)
{
    if (out.empty() || out.back() == '\n')
        return;
    out.append(out.back() == '\r' ? std::string_view("\n") : eol);
}

std::string cleanValue(std::string_view value)
{
    std::string out(value);
    std::replace(out.begin(), out.end(), '\r', ' ');
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

struct PathParts {
    std::string dir;      // "." when the path has no folder part
    std::string prefix;   // the path up to and including the last '/'
    std::string name;
};

PathParts splitPath(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", "", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(0, slash + 1),
            path.substr(slash + 1)};
}

bool isRegularFile(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Reads a whole regular file as bytes. Opened non-blocking so that a FIFO that
// slipped in under the name cannot hang the call.
bool readFile(const std::string &path, std::string &out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    out.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

IniFile::IniFile(std::string path) : m_path(std::move(path)) {}

void IniFile::setFailBeforeRenameForTest(bool fail) { g_failBeforeRename = fail; }

std::string IniFile::resolvedPath() const
{
    if (isRegularFile(m_path))
        return m_path;
    const PathParts parts = splitPath(m_path);
    if (parts.name.empty())
        return m_path;
    DIR *dir = ::opendir(parts.dir.c_str());
    if (!dir)
        return m_path;
    std::vector<std::string> matches;
    while (const dirent *entry = ::readdir(dir)) {
        if (equalsNoCase(entry->d_name, parts.name) && isRegularFile(parts.prefix + entry->d_name))
            matches.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    if (matches.empty())
        return m_path;
    // Directory order is arbitrary; byte order makes the choice repeatable.
    return parts.prefix + *std::min_element(matches.begin(), matches.end());
}

bool IniFile::exists() const { return isRegularFile(resolvedPath()); }

std::string IniFile::readFromText(std::string_view content, std::string_view section,
                                  std::string_view key, std::string_view defaultValue)
{
    const std::vector<Line> lines = parseLines(content);
    const std::size_t header = findSection(lines, section);
    for (std::size_t i = header + 1; i < lines.size() && lines[i].kind != LineKind::Header; ++i) {
        if (lines[i].kind != LineKind::Key || !equalsNoCase(lines[i].name, key))
            continue;
        std::string_view value = lines[i].value;
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
            && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::string(value.substr(0, MaxValueLength));
    }
    return std::string(defaultValue);
}

std::string IniFile::writeToText(std::string_view content, std::string_view section,
                                 std::string_view key, std::string_view value)
{
    const std::string clean = cleanValue(value);
    const std::vector<Line> lines = parseLines(content);
    const std::string_view eol =
        (!lines.empty() && lines[0].end - lines[0].textEnd == 2) ? "\r\n" : "\n";

    const std::size_t header = findSection(lines, section);
    std::string out;
    out.reserve(content.size() + section.size() + key.size() + clean.size() + 8);
    if (header == lines.size()) {
        out.append(content);
        endLastLine(out, eol);
        out.append("[").append(section).append("]").append(eol);
        out.append(key).append("=").append(clean).append(eol);
        return out;
    }

    std::size_t lastKey = header;
    for (std::size_t i = header + 1; i < lines.size() && lines[i].kind != LineKind::Header; ++i) {
        if (lines[i].kind != LineKind::Key)
            continue;
        if (equalsNoCase(lines[i].name, key)) {
            out.append(content.substr(0, lines[i].begin));
            out.append(lines[i].name).append("=").append(clean);
            out.append(content.substr(lines[i].textEnd));
            return out;
        }
        lastKey = i;
    }

    const Line &after = lines[lastKey];
    out.append(content.substr(0, after.end));
    endLastLine(out, eol);
    out.append(key).append("=").append(clean).append(eol);
    out.append(content.substr(after.end));
    return out;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const
{
    std::string content;
    if (!readFile(resolvedPath(), content))
        return std::string(defaultValue);
    return readFromText(content, section, key, defaultValue);
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    replaceContent(section, {{std::string(key), std::string(value)}});
}

void IniFile::writeStrings(std::string_view section,
                           const std::vector<std::pair<std::string, std::string>> &keyValues)
{
    replaceContent(section, keyValues);
}

void IniFile::replaceContent(std::string_view section,
                             const std::vector<std::pair<std::string, std::string>> &keyValues)
{
    const std::string target = resolvedPath();
    std::string writeTo = target;
    std::string content;
    mode_t mode = 0644;
    struct stat st {};
    const bool hadFile = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (hadFile) {
        // rename() would replace a read-only file in a writable folder; the
        // file's own permission decides, as it does for an in-place write.
        if (::access(target.c_str(), W_OK) != 0 || !readFile(target, content))
            throw WriteError(target);
        mode = st.st_mode & 07777;
        // Write through a symbolic link to its file rather than replacing the link.
        struct stat lst {};
        if (::lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
            if (char *real = ::realpath(target.c_str(), nullptr)) {
                writeTo = real;
                std::free(real);
            }
        }
    }

    for (const auto &[key, value] : keyValues)
        content = writeToText(content, section, key, value);

    const PathParts parts = splitPath(writeTo);
    std::string tempPath = parts.prefix + ".tavrel-ini.XXXXXX";
    const int fd = ::mkstemp(tempPath.data());
    if (fd < 0)
        throw WriteError(target);
    bool ok = ::fchmod(fd, mode) == 0;
    if (ok && hadFile && ::geteuid() == 0) {
        // Keep the owner when root rewrites someone else's file; best effort.
        [[maybe_unused]] const int ignored = ::fchown(fd, st.st_uid, st.st_gid);
    }
    ok = ok && writeAll(fd, content) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && !g_failBeforeRename;
    ok = ok && ::rename(tempPath.c_str(), writeTo.c_str()) == 0;
    if (!ok) {
        ::unlink(tempPath.c_str());
        throw WriteError(target);
    }
    // The rename is done; a failing folder sync cannot undo it, so it is not an error.
    const int dirFd = ::open(parts.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

} // namespace tavrel
