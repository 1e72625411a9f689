/*
 * Decides, without touching files or processes, how the saver gets started when a desktop goes
 * idle. planInstall picks a route from the session facts and fills in only that route's fields;
 * installLabelStep turns a click, and later the install's outcome, into the dialog's next action.
 * idleSaverCommand and isSaverCommand share one command format, by which replacedIdleDaemons
 * recognises the daemons to replace.
 */
#include "core/saverinstall.h"

#include "core/mode.h"

#include "core/desktopentry.h"
#include "core/errors.h"
#include "core/uitexts.h"

#include <algorithm>
#include <string_view>

namespace tavrel {

namespace {

// A command that starts some copy's Tavrel.scr as idleSaverCommand writes it.
bool isSaverCommand(std::string_view arg)
{
    // Both ends must stay as idleSaverCommand writes them, OnIdleWord included, or running daemons
    // go unrecognised.
    constexpr std::string_view head = "exec '", tail = "/Tavrel.scr' /s --on-idle";
    // The length is tested first: with an argument shorter than the tail, the subtraction would
    // wrap around and substr would throw.
    return arg.size() >= head.size() + tail.size() && arg.substr(0, head.size()) == head
           && arg.substr(arg.size() - tail.size()) == tail;
}

} // namespace

std::string idleSaverCommand(const std::string &programPath)
{
    // A single quote cannot be escaped inside single quotes, so each one closes the string, adds
    // an escaped quote and reopens it: /a'b becomes '/a'\''b'.
    std::string quoted = "'";
    for (const char c : programPath) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return "exec " + quoted + "' /s " + OnIdleWord;
}

std::string autostartEntryText(const std::string &agentPath)
{
    if (!isValidUtf8(agentPath))
        throw Error("The path " + agentPath
                    + " is not valid UTF-8 text, which a desktop entry must be; nothing was installed");
    std::string text;
    text += "# Written by the settings dialog of Tavrel.scr: starts its idle agent with the session, which\n";
    text += "# starts the saver after the idle time set in the settings dialog.\n";
    text += "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Version=1.0\n";
    text += "Name=Tavrel Veredidu Scroller\n";
    text += "Comment=Starts the Tavrel Veredidu Scroller when the session has been idle for a while\n";
    // The order matters: the path is quoted as a command argument first, then the result is
    // escaped as a string value, since a reader undoes these in reverse. TryExec holds a plain
    // path, so it needs only the second step.
    text += "Exec=" + escapeStringValue(quoteExecArgument(agentPath)) + "\n";
    text += "TryExec=" + escapeStringValue(agentPath) + "\n";
    text += "NoDisplay=true\n";
    text += "Terminal=false\n";
    text += "X-GNOME-Autostart-enabled=true\n";
    return text;
}

std::vector<int> replacedIdleDaemons(const std::vector<RunningDaemon> &running)
{
    std::vector<int> pids;
    for (const RunningDaemon &d : running) {
        if (std::any_of(d.argv.begin(), d.argv.end(), [](const std::string &a) { return isSaverCommand(a); }))
            pids.push_back(d.pid);
    }
    return pids;
}

InstallPlan planInstall(const InstalledDaemons &found, const std::string &xscreensaverSettings,
                        const SessionFacts &session)
{
    InstallPlan plan;
    const bool x11Saver = !session.wayland && (session.x11SaverDaemonRuns || session.mateOrXfceDesktop);
    if (!x11Saver && chooseIdleSource(session.idle) != IdleSource::None) {
        plan.route = InstallRoute::IdleAgent;
        plan.autostartEntry = autostartEntryText(session.agentPath);
        plan.agentCommand = {session.agentPath};
        plan.startAgent = !session.agentRuns;
        return plan;
    }
    if (session.wayland) {
        plan.route = InstallRoute::NoIdleSource;
        return plan;
    }
    plan.xscreensaverFile = found.xscreensaver;
    plan.noDaemon = !found.xscreensaver && !found.mate && !found.xfce;
    // The first daemon found decides, even when xscreensaverSettings is empty: then no window
    // opens, and MATE's is not tried instead.
    if (found.xscreensaver)
        plan.settingsProgram = xscreensaverSettings;
    else if (found.mate)
        plan.settingsProgram = "mate-screensaver-preferences";
    else if (found.xfce)
        plan.settingsProgram = "xfce4-screensaver-preferences";
    return plan;
}

std::string installProgramPath(const std::string &programDir)
{
    // Plain joining: without its final separator, /opt/x would give /opt/xTavrel.scr.
    return programDir + "Tavrel.scr";
}

InstallStep installLabelStep(bool programFileExists, std::optional<InstallOutcome> outcome)
{
    // Tested before the outcome, so a missing file is reported even after an install was tried.
    if (!programFileExists)
        return {InstallAction::ShowInformation, uitext::ScrNotFound};
    if (!outcome)
        return {InstallAction::Install, {}};
    switch (*outcome) {
    case InstallOutcome::NoDaemon: return {InstallAction::ShowInformation, NoScreenSaverDaemonMessage};
    case InstallOutcome::NoIdleProtocol: return {InstallAction::ShowInformation, NoIdleProtocolMessage};
    case InstallOutcome::Installed: break;
    }
    return {InstallAction::Done, {}};
}

} // namespace tavrel
