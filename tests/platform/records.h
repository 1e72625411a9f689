#pragma once
// Helpers for tests whose stand-in programs run detached and leave a record
// file behind when they ran.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace tavrel::testing {

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The contents of the files ending in `extension` in `dir`, once at least
// `runs` of them are there. Waits at most 10 s (not a timing check): it also
// keeps the detached programs from writing into a folder already removed.
inline std::vector<std::string> waitForRecords(const std::string &dir, const std::string &extension,
                                               std::size_t runs)
{
    std::vector<std::string> records;
    for (int i = 0; i < 200; ++i) {
        records.clear();
        for (const auto &entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().extension() == extension)
                records.push_back(readFile(entry.path()));
        }
        if (records.size() >= runs)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return records;
}

} // namespace tavrel::testing
