/*
 * Turns inotify events into a yes or no for one file name. watchFolders() sets which folders feed
 * the descriptor, and changed() drains its queue and compares names. Without a descriptor both do
 * nothing, and changed() gives false.
 */
#include "platform/folderwatch.h"

#include <cerrno>
#include <strings.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace tavrel {

FolderWatch::FolderWatch()
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

FolderWatch::~FolderWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void FolderWatch::watchFolders(const std::vector<std::string> &folders)
{
    if (m_fd < 0)
        return;
    // Each removal queues an IN_IGNORED record, which carries no name and so is no hit in
    // changed().
    for (const int w : m_watches)
        ::inotify_rm_watch(m_fd, w);
    m_watches.clear();
    for (const std::string &folder : folders) {
        // The settings are replaced by a rename, or written in place by hand.
        const int w = ::inotify_add_watch(m_fd, folder.c_str(),
                                          IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM
                                              | IN_ONLYDIR);
        if (w >= 0)
            m_watches.push_back(w);
    }
}

bool FolderWatch::changed(const std::string &fileName)
{
    if (m_fd < 0)
        return false;
    bool hit = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // The descriptor is non-blocking, so an empty queue ends the loop here with EAGAIN.
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
            if (e->mask & IN_Q_OVERFLOW)
                hit = true;
            else if (e->len > 0 && ::strcasecmp(e->name, fileName.c_str()) == 0)
                hit = true;
            // Records vary in size: len counts the name with its padding.
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    return hit;
}

} // namespace tavrel
