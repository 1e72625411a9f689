#pragma once
// Tells when a file in some folders is written, replaced or removed
// (inotify), so that the idle agent follows the settings without polling.
// POSIX only.
#include <string>
#include <vector>

namespace tavrel {

class FolderWatch final {
public:
    FolderWatch();
    ~FolderWatch();
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;

    // Watches these folders instead of the ones watched before; a folder
    // that does not exist is left out.
    void watchFolders(const std::vector<std::string> &folders);
    int fd() const { return m_fd; }
    // Reads what arrived: true when a file named `fileName` (in any letter
    // case) was written, replaced, made or removed in a watched folder, or
    // when events were lost.
    bool changed(const std::string &fileName);

private:
    int m_fd = -1;
    std::vector<int> m_watches;
};

} // namespace tavrel
