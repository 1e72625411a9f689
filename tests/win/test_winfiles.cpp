// Windows' own file behaviour under the core's files: replacing an existing
// file, a read-only file, names outside the ANSI code page, and what reads as
// absent. Runs under Wine.
#include "core/errors.h"
#include "core/inifile.h"
#include "core/settings.h"
#include "platform/win32/winfiles.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using namespace tavrel;
using tavrel::test::TempDir;

namespace {

std::wstring wide(const std::string &utf8)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// Written and read with the wide API, independent of the code under test.
void put(const std::string &path, const std::string &bytes)
{
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD wrote = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
    CloseHandle(h);
}

std::string get(const std::string &path)
{
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "<absent>";
    std::string out(1 << 16, '\0');
    DWORD got = 0;
    ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &got, nullptr);
    CloseHandle(h);
    out.resize(got);
    return out;
}

std::vector<std::string> names(const std::string &folder)
{
    std::vector<std::string> out;
    WIN32_FIND_DATAW d{};
    HANDLE h = FindFirstFileW(wide(folder + "*").c_str(), &d);
    if (h == INVALID_HANDLE_VALUE)
        return out;
    do {
        const std::wstring n = d.cFileName;
        if (n != L"." && n != L"..") {
            const int len = WideCharToMultiByte(CP_UTF8, 0, n.data(), static_cast<int>(n.size()), nullptr, 0, nullptr, nullptr);
            std::string s(static_cast<std::size_t>(len), '\0');
            WideCharToMultiByte(CP_UTF8, 0, n.data(), static_cast<int>(n.size()), s.data(), len, nullptr, nullptr);
            out.push_back(s);
        }
    } while (FindNextFileW(h, &d));
    FindClose(h);
    return out;
}

TEST(WinFiles, ReplacesAnExistingFileKeepingEveryOtherLine)
{
    // rename() onto an existing file fails on Windows; the replacement must not.
    TempDir tmp;
    put(tmp.file("tavrelsvr.ini"), "; mine\r\n[settings]\r\nspeed=10\r\n");
    IniFile ini(tmp.file("tavrelsvr.ini"));
    ini.writeString("settings", "speed", "70");
    ini.writeString("settings", "pixels", "3");
    EXPECT_EQ(get(tmp.file("tavrelsvr.ini")), "; mine\r\n[settings]\r\nspeed=70\r\npixels=3\r\n");
    EXPECT_EQ(names(tmp.dir()), std::vector<std::string>{"tavrelsvr.ini"});   // no temporary file left
}

TEST(WinFiles, ReadOnlyFileIsRefusedAndKept)
{
    TempDir tmp;
    const std::string path = tmp.file("tavrelsvr.ini");
    put(path, "[settings]\r\nspeed=10\r\n");
    ASSERT_TRUE(SetFileAttributesW(wide(path).c_str(), FILE_ATTRIBUTE_READONLY));
    try {
        writeDialogSettings(tmp.dir(), DialogSettings{});
        ADD_FAILURE() << "no error";
    } catch (const WriteError &e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
    }
    EXPECT_EQ(get(path), "[settings]\r\nspeed=10\r\n");
    EXPECT_EQ(names(tmp.dir()), std::vector<std::string>{"tavrelsvr.ini"});
    SetFileAttributesW(wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WinFiles, NamesOutsideTheAnsiCodePage)
{
    // A folder and a file name in Greek, Cyrillic and CJK: only the wide API reaches them.
    TempDir tmp;
    const std::string folder = tmp.file("Ταβρελ-Таврел-塔夫/");
    ASSERT_TRUE(CreateDirectoryW(wide(folder).c_str(), nullptr));
    const std::string path = folder + "Réglages.INI";
    put(path, "[settings]\r\nspeed=33\r\n");

    DialogSettings values;
    IniFile ini(folder + "réglages.ini");   // case-blind, beyond ASCII as Windows folds it
    EXPECT_EQ(ini.readString("settings", "speed", "-"), "33");
    EXPECT_EQ(ini.resolvedPath(), path);
    ini.writeString("settings", "pixels", "-2");
    EXPECT_EQ(get(path), "[settings]\r\nspeed=33\r\npixels=-2\r\n");

    writeDialogSettings(folder, DialogSettings{});
    readDialogSettings(folder, values);
    EXPECT_EQ(values.speed, "50");
}

TEST(WinFiles, WhatReadsAsAbsentOrFails)
{
    TempDir tmp;
    const WinFileAccess &files = winFileAccess();
    CreateDirectoryW(wide(tmp.file("folder.ini")).c_str(), nullptr);
    put(tmp.file("big.ini"), std::string(2048, 'x'));
    const struct {
        std::string path;
        const char *expect;   // "absent", "too large" or the content
    } cases[] = {
        {tmp.file("none.ini"), "absent"},
        {tmp.file("missing/none.ini"), "absent"},
        {tmp.file("folder.ini"), "absent"},
        {"NUL", "absent"},   // a device
        {tmp.file("big.ini"), "too large"},
    };
    for (const auto &c : cases) {
        std::string got;
        try {
            const auto content = files.readFile(c.path, 1024);
            got = content ? *content : "absent";
        } catch (const FileTooLargeError &) {
            got = "too large";
        }
        EXPECT_EQ(got, c.expect) << c.path;
    }
    // A folder in the way of the file: refused, the folder left.
    EXPECT_THROW(files.replaceFile(tmp.file("folder.ini"), "x"), WriteError);
    EXPECT_THROW(files.replaceFile(tmp.file("missing/new.ini"), "x"), WriteError);
    EXPECT_EQ(names(tmp.dir()), (std::vector<std::string>{"big.ini", "folder.ini"}));
}

// Names that open a device or a pipe rather than a file on disk: the write is
// refused as any refused write is, nothing is written into the device or the
// pipe, and no temporary file is left, neither in the named folder nor in the
// current one (where a bare device name points). Wine gives NUL, in any folder,
// the attributes of a plain file, but opened it is a character device; the pipe
// has no attributes, and its folder takes no temporary file.
TEST(WinFiles, DeviceAndPipeNamesAreRefused)
{
    TempDir tmp;
    const std::string pipe = "\\\\.\\pipe\\tavrel-test-" + std::to_string(GetCurrentProcessId());
    HANDLE server = CreateNamedPipeW(wide(pipe).c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_NOWAIT,
                                     PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    const std::vector<std::string> here = names(".\\");
    const WinFileAccess &files = winFileAccess();
    for (const std::string &path : {std::string("NUL"), std::string("\\\\.\\NUL"), tmp.file("NUL"), pipe}) {
        try {
            files.replaceFile(path, "[settings]\r\nspeed=1\r\n");
            ADD_FAILURE() << path << ": no error";
        } catch (const WriteError &e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
        }
        EXPECT_EQ(names(tmp.dir()), std::vector<std::string>{}) << path;
        EXPECT_EQ(names(".\\"), here) << path << ": a temporary was left in the current folder";
    }
    // The server end does not wait: a read gives whatever a client wrote, or fails.
    char buffer[64];
    DWORD got = 0;
    ReadFile(server, buffer, sizeof buffer, &got, nullptr);
    EXPECT_EQ(got, 0u) << "bytes were written into the pipe";
    CloseHandle(server);
}

} // namespace
