#pragma once
// A fresh folder per test, removed afterwards (whatever modes a test left in
// it), with small file helpers: the one temporary folder of every C++ test.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <random>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace tavrel::test {

class TempDir {
public:
    TempDir()
    {
#ifdef _WIN32
        // A fresh name that no other test run holds; '/' joins it like ProgramDir.
        std::random_device seed;
        for (;;) {
            const std::filesystem::path p = std::filesystem::temp_directory_path() /
                                            ("tavrel-test-" + std::to_string(seed()));
            if (std::filesystem::create_directory(p)) {
                m_path = p.generic_string();
                break;
            }
        }
#else
        std::string tmpl = (std::filesystem::temp_directory_path() / "tavrel-test-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = tmpl;
#endif
    }
    ~TempDir()
    {
        std::error_code ec;
        // Undo any read-only bits a test left, so the folder can be removed.
        for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    // The folder without and with a trailing '/' (as ProgramDir is given).
    const std::string &path() const { return m_path; }
    std::string dir() const { return m_path + "/"; }
    std::string file(const std::string &name) const { return dir() + name; }

    // Names in the folder, sorted.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto &entry : std::filesystem::directory_iterator(m_path))
            out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::string m_path;
};

inline void writeBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

inline std::string readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#ifndef _WIN32
inline bool runningAsRoot() { return ::geteuid() == 0; }

// Makes every file write beyond `bytes` fail (EFBIG) while alive: a full disk
// that even root cannot get past.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};
#endif

} // namespace tavrel::test
