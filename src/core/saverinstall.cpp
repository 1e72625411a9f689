#include "core/saverinstall.h"

#include "core/mode.h"

#include "core/desktopentry.h"
#include "core/errors.h"
#include "core/uitexts.h"

#include <algorithm>
#include <string_view>

namespace tavrel {

namespace {

std::vector<std::string> idleDaemonCommand(const std::string &programPath, int idleSeconds)
{
    // No -w: swayidle would then wait for the saver to close before it
    // watched the idle time again.
    return {"swayidle", "timeout", std::to_string(idleSeconds), idleSaverCommand(programPath)};
}

// The value of `key` in the [Desktop Entry] group, as written (escapes kept).
std::optional<std::string> entryValue(const std::string &text, std::string_view key)
{
    bool inEntry = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty() && line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
        } else if (inEntry && line.size() > key.size() && line.substr(0, key.size()) == key) {
            std::string_view rest = line.substr(key.size());
            while (!rest.empty() && rest.front() == ' ')
                rest.remove_prefix(1);
            if (!rest.empty() && rest.front() == '=') {
                rest.remove_prefix(1);
                while (!rest.empty() && rest.front() == ' ')
                    rest.remove_prefix(1);
                return std::string(rest);
            }
        }
        start = end + 1;
    }
    return std::nullopt;
}

// A command that starts some copy's Tavrel.scr as idleSaverCommand writes it.
bool isSaverCommand(std::string_view arg)
{
    constexpr std::string_view head = "exec '", tail = "/Tavrel.scr' /s --on-idle";
    return arg.size() >= head.size() + tail.size() && arg.substr(0, head.size()) == head
           && arg.substr(arg.size() - tail.size()) == tail;
}

} // namespace

std::string idleSaverCommand(const std::string &programPath)
{
    std::string quoted = "'";
    for (const char c : programPath) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return "exec " + quoted + "' /s " + OnIdleWord;
}

std::string autostartEntryText(const std::string &programPath, int idleSeconds)
{
    if (!isValidUtf8(programPath))
        throw Error("The path " + programPath
                    + " is not valid UTF-8 text, which a desktop entry must be; nothing was installed");
    std::string exec;
    for (const std::string &arg : idleDaemonCommand(programPath, idleSeconds))
        exec += (exec.empty() ? "" : " ") + quoteExecArgument(arg);
    std::string text;
    text += "# Written by the settings dialog of Tavrel.scr. swayidle starts the saver after the number\n";
    text += "# of seconds after \"timeout\" without input; after changing it, click the dialog's install\n";
    text += "# line again to apply it to the running session.\n";
    text += "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Version=1.0\n";
    text += "Name=Tavrel Veredidu Scroller\n";
    text += "Comment=Starts the Tavrel Veredidu Scroller when the session has been idle for a while\n";
    text += "Exec=" + escapeStringValue(exec) + "\n";
    text += "TryExec=swayidle\n";
    text += "Terminal=false\n";
    return text;
}

std::optional<int> entryIdleSeconds(const std::string &entryText)
{
    const std::optional<std::string> exec = entryValue(entryText, "Exec");
    if (!exec)
        return std::nullopt;
    const std::vector<std::string> args = parseExec(*exec);
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != "timeout")
            continue;
        const std::string &n = args[i + 1];
        if (n.empty() || n.size() > 7 || !std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        const int seconds = std::stoi(n);
        if (seconds < 1 || seconds > MaxIdleSeconds)
            return std::nullopt;
        return seconds;
    }
    return std::nullopt;
}

DaemonSteps planIdleDaemon(const std::vector<RunningDaemon> &running, const std::vector<std::string> &planned)
{
    DaemonSteps steps;
    bool kept = false;
    for (const RunningDaemon &d : running) {
        if (std::none_of(d.argv.begin(), d.argv.end(), [](const std::string &a) { return isSaverCommand(a); }))
            continue;
        // argv[0] is however the starter named swayidle (a bare name or a path).
        const bool same = !d.argv.empty() && d.argv.size() == planned.size()
                          && std::equal(d.argv.begin() + 1, d.argv.end(), planned.begin() + 1);
        if (!kept && same)
            kept = true;
        else
            steps.end.push_back(d.pid);
    }
    steps.start = !kept;
    return steps;
}

InstallPlan planInstall(const InstalledDaemons &found, const std::string &xscreensaverSettings,
                        const WaylandFacts &wayland)
{
    InstallPlan plan;
    if (wayland.session) {
        if (!wayland.idleProtocol) {
            plan.route = InstallRoute::WaylandNoIdleProtocol;
        } else if (!wayland.swayidle) {
            plan.route = InstallRoute::WaylandNoSwayidle;
        } else {
            plan.route = InstallRoute::WaylandIdle;
            const int seconds =
                (wayland.existingEntry ? entryIdleSeconds(*wayland.existingEntry) : std::nullopt)
                    .value_or(DefaultIdleSeconds);
            plan.autostartEntry = autostartEntryText(wayland.programPath, seconds);
            plan.idleDaemon = idleDaemonCommand(wayland.programPath, seconds);
        }
        return plan;
    }
    plan.xscreensaverFile = found.xscreensaver;
    plan.noDaemon = !found.xscreensaver && !found.mate && !found.xfce;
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
    return programDir + "Tavrel.scr";
}

InstallStep installLabelStep(bool programFileExists, std::optional<InstallOutcome> outcome)
{
    if (!programFileExists)
        return {InstallAction::ShowInformation, uitext::ScrNotFound};
    if (!outcome)
        return {InstallAction::Install, {}};
    switch (*outcome) {
    case InstallOutcome::NoDaemon: return {InstallAction::ShowInformation, NoScreenSaverDaemonMessage};
    case InstallOutcome::NoIdleProtocol: return {InstallAction::ShowInformation, NoIdleProtocolMessage};
    case InstallOutcome::NoIdleDaemon: return {InstallAction::ShowInformation, NoIdleDaemonMessage};
    case InstallOutcome::Installed: break;
    }
    return {InstallAction::Done, {}};
}

} // namespace tavrel
