// tavrel-idle: the idle agent. Started with the session by the autostart
// entry the settings dialog writes; starts the saver after the idle time set
// in the settings. It only forwards what the session says to the IdleAgent
// rules and carries out what they ask: one poll() loop with no time-out, so
// that it does nothing at all while it waits.
#include "core/idleagent.h"
#include "core/idledelay.h"
#include "core/inttext.h"
#include "core/mode.h"
#include "platform/folderwatch.h"
#include "platform/instanceguard.h"
#include "platform/mutteridle.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/waylandidlewatch.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

using namespace tavrel;

namespace {

std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

// The delay in milliseconds: TAVREL_IDLE_DELAY_MS where a test sets it, else
// the settings file's idle time (a bad value reported on stderr, the default used).
int readDelayMs(const std::string &settingsDir)
{
    if (const std::optional<std::int32_t> ms = tryStrToInt(env("TAVREL_IDLE_DELAY_MS")); ms && *ms > 0)
        return *ms;
    IdleDelayReading reading;
    try {
        reading = readIdleDelay(settingsDir);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tavrel-idle: %s.\n", e.what());
    }
    if (reading.badText)
        std::fprintf(stderr, "tavrel-idle: '%s' is not a valid integer value.\n", reading.badText->c_str());
    return reading.seconds * 1000;
}

class Agent final : public IdleAgentActions {
public:
    Agent()
        : m_programDir(programDir()),
          m_mutter({[this](const std::string &) { m_rules->sourcesChanged(offered()); },
                    [this] { m_rules->idled(); }, [this] { m_rules->resumed(); }})
    {
        if (!env("WAYLAND_DISPLAY").empty() || !env("WAYLAND_SOCKET").empty())
            m_wayland = std::make_unique<WaylandIdleWatch>(
                WaylandIdleWatch::Events{[this] { m_rules->idled(); }, [this] { m_rules->resumed(); }});
        m_settingsDir = settingsDirFor(m_programDir);
        m_rules = std::make_unique<IdleAgent>(*this, readDelayMs(m_settingsDir));
        watchSettings();
    }

    int run()
    {
        m_rules->sourcesChanged(offered());
        sigset_t ending;
        sigemptyset(&ending);
        for (const int s : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&ending, s);
        sigprocmask(SIG_BLOCK, &ending, nullptr);
        const int signals = ::signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK);
        while (!m_exitCode) {
            pollfd fds[4] = {{signals, POLLIN, 0},
                             {m_files.fd(), POLLIN, 0},
                             {m_mutter.connected() ? m_mutter.fd() : -1, m_mutter.pollEvents(), 0},
                             {m_wayland && m_wayland->connected() ? m_wayland->fd() : -1, POLLIN, 0}};
            if (m_wayland && !m_wayland->flush())
                waylandLost();
            if (m_exitCode)
                break;
            if (::poll(fds, 4, -1) < 0) {
                if (errno == EINTR)
                    continue;
                quit(1, std::string("tavrel-idle: poll failed"));
                break;
            }
            if (fds[0].revents)
                quit(0, {});
            if (fds[1].revents && m_files.changed("tavrelsvr.ini")) {
                // The folder itself may change (a per-user file made since).
                m_settingsDir = settingsDirFor(m_programDir);
                watchSettings();
                m_rules->delayChanged(readDelayMs(m_settingsDir));
            }
            if (fds[2].revents && !m_mutter.process())
                busLost();
            if (fds[3].revents && !m_wayland->process())
                waylandLost();
        }
        if (signals >= 0)
            ::close(signals);
        return *m_exitCode;
    }

    // IdleAgentActions
    void armIdle(IdleSource source, int delayMs) override
    {
        disarm();
        if (source == IdleSource::MutterMonitor)
            m_mutter.watchIdle(delayMs);
        else if (m_wayland)
            m_wayland->watch(source, delayMs);
    }
    void armActive(IdleSource source) override
    {
        if (source == IdleSource::MutterMonitor)
            m_mutter.watchActive();
    }
    void disarm() override
    {
        m_mutter.removeWatches();
        if (m_wayland)
            m_wayland->stop();
    }
    void startSaver() override
    {
        if (!startDetached({m_programDir + "Tavrel.scr", "/s", OnIdleWord}))
            std::fprintf(stderr, "tavrel-idle: %sTavrel.scr could not be started.\n", m_programDir.c_str());
    }
    void quit(int exitCode, const std::string &message) override
    {
        if (!message.empty())
            std::fprintf(stderr, "%s\n", message.c_str());
        m_exitCode = exitCode;
    }

private:

    IdleSourcesOffered offered() const
    {
        IdleSourcesOffered o;
        if (m_mutter.connected())
            o.mutterOwner = m_mutter.owner();
        if (m_wayland && m_wayland->connected()) {
            o.extIdleNotifier = m_wayland->offersExtIdle();
            o.kdeIdle = m_wayland->offersKdeIdle();
        }
        return o;
    }

    void watchSettings()
    {
        std::vector<std::string> folders{m_settingsDir};
        if (m_programDir != m_settingsDir)
            folders.push_back(m_programDir);
        if (userSettingsDir() != m_settingsDir)
            folders.push_back(userSettingsDir());
        m_files.watchFolders(folders);
    }

    // The session bus is gone: the session is ending.
    void busLost() { quit(0, {}); }
    // The compositor is gone: so is the session.
    void waylandLost() { quit(0, {}); }

    std::string m_programDir, m_settingsDir;
    MutterIdleMonitor m_mutter;
    std::unique_ptr<WaylandIdleWatch> m_wayland;
    FolderWatch m_files;
    std::unique_ptr<IdleAgent> m_rules;
    std::optional<int> m_exitCode;
};

} // namespace

int main(int argc, char **)
{
    if (argc > 1) {
        std::fprintf(stderr, "tavrel-idle takes no arguments: it starts Tavrel.scr after the idle time set in "
                             "its settings dialog.\n");
        return 2;
    }
    // One agent per session; a second ends at once.
    const InstanceGuard guard(idleAgentGuardName(env("WAYLAND_DISPLAY"), env("DISPLAY")));
    if (guard.alreadyRunning())
        return 0;
    std::signal(SIGPIPE, SIG_IGN);
    try {
        Agent agent;
        return agent.run();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tavrel-idle: %s.\n", e.what());
        return 1;
    }
}
