#pragma once
// The settings dialog's decisions, the same for every front end: what the
// controls show and when they are reloaded, what OK, Cancel and the four
// clickable labels do, and which message follows. A front end creates the
// controls, forwards each event here and shows what SetupView is told; the
// desktop is reached through SetupServices. No clock, no widgets, no OS calls.
#include "core/controlhit.h"
#include "core/idledelay.h"
#include "core/saverinstall.h"
#include "core/settings.h"
#include "core/shortcutplan.h"

#include <optional>
#include <string>

namespace tavrel {

// What the dialog shows. Each call changes only what it names.
class SetupView {
public:
    virtual ~SetupView() = default;
    // The three edit texts and the five boxes.
    virtual void showValues(const DialogSettings &values) = 0;
    // The line beside the idle time about the desktop's own blanking delay;
    // empty when it is not known.
    virtual void showDesktopDelay(const std::string &text) = 0;
    // The two link labels in the link style with the hand cursor (live), or
    // as plain text with the default cursor; decided once, as the dialog opens.
    virtual void showLinksLive(bool live) = 0;
    // The shortcut label's clicked colour: the only sign that the click was
    // taken, kept for the life of the dialog.
    virtual void markShortcutClicked() = 0;
    // A modal "Information" box with one OK button.
    virtual void showInformation(const std::string &text) = 0;
    // The application's error report; `message` without its final full stop.
    virtual void showError(const std::string &message) = 0;
    // Closes this dialog (the front end knows whether that ends the program).
    virtual void close() = 0;
};

// What the dialog needs of the desktop. A method that fails throws Error
// (the controller reports it), unless it says otherwise.
class SetupServices {
public:
    virtual ~SetupServices() = default;
    // The folder whose tavrelsvr.ini the dialog reads and writes.
    virtual std::string settingsFolder() = 0;
    // The program's folder, ending in its separator: Tavrel.scr is looked for there.
    virtual std::string programFolder() = 0;
    // Whether the desktop can open web pages; asked once per dialog.
    virtual bool webPagesOpen() = 0;
    virtual void openUrl(const std::string &url) = 0;
    // Whether `path` names a file (not a folder).
    virtual bool isFile(const std::string &path) = 0;
    // Hands `scrPath` to the desktop's screen saver; a refusal throws
    // WriteError naming what could not be written.
    virtual InstallOutcome installScreenSaver(const std::string &scrPath) = 0;
    virtual ShortcutFacts shortcutFacts() = 0;
    // Writes the planned shortcut; throws WriteError naming plan.path when refused.
    virtual void writeShortcut(const ShortcutPlan &plan) = 0;
    // Only for a dialog over a running saver: the saver's set-up pass reads the
    // file just saved and applies it. False when the pass failed and the saver
    // has reported it; an Error thrown is reported by the dialog.
    virtual bool applyToSaver() = 0;
    // Where the system itself starts the saver after its own idle time
    // (Windows' screen-saver timeout), that time in seconds: the idle field
    // then shows and sets it. Nothing where the settings file keeps it.
    virtual std::optional<int> systemIdleDelay() { return std::nullopt; }
    // Sets the system's own idle time; throws WriteError when refused.
    virtual void setSystemIdleDelay(int /*seconds*/) {}
    // The desktop's own blanking or locking delay in seconds (0: never);
    // nothing when it is not known.
    virtual std::optional<int> desktopBlankDelay() { return std::nullopt; }
};

// Where the activation the dialog has just received came from.
enum class ActivationFrom {
    Program,          // its first showing, or another window of the program (the saver, an information box)
    ErrorReport,      // the error report's box, just closed
    OtherProgram,     // another program, the dialog having been the program's last active window
};

// The named controls whose content the user changes.
// Edit3 is the idle time, in minutes.
enum class SetupField { Edit1, Edit2, Edit3, topic, resume, fixed, latin, english };

class SetupController final {
public:
    SetupController(SetupView &view, SetupServices &services);

    // Opened from a running saver's notes panel (BitBtn1's Tag 1): OK then
    // applies the saved settings to it. The saver marks the dialog after
    // making it, so this may come after opened().
    void setOverSaver(bool overSaver) { m_overSaver = overSaver; }

    // The controls are made: the design values, and the link labels' style.
    void opened();
    // FormActivate: every activation from the program reloads the controls from
    // the file (typed text is replaced); one from the error report or from
    // another program keeps what is typed.
    void activated(ActivationFrom from);
    // The user changed a control.
    void textChanged(SetupField field, const std::string &text);
    void boxChanged(SetupField field, bool ticked);
    // BitBtn1Click: saves; over the saver applies; closes. A failed write or a
    // failed apply (a delay that is not a number), or an idle time that is not
    // a number, is reported and the dialog stays open, so nothing typed is
    // lost. An idle time the desktop's own blanking comes before is saved, and
    // the user is told that the saver would not be seen.
    void okPressed();
    // CancelClick, Esc and the close box: closes, saving nothing.
    void cancelPressed();
    // A click on one of the four clickable labels (both press and release on it).
    void labelClicked(SetupLabel label);
    // Label6Click: the desktop shortcut.
    void shortcutClicked();
    // Label7Click: the installation as current screen saver.
    void installClicked();

    // The link labels open their targets (decided as the dialog opened).
    bool linksLive() const { return m_linksLive; }
    // The hand cursor over `label`.
    bool handCursorOver(SetupLabel label) const { return setupHandCursor(label, m_linksLive); }

private:
    void show();

    SetupView &m_view;
    SetupServices &m_services;
    bool m_overSaver = false;
    bool m_linksLive = false;
    DialogSettings m_values;   // what the controls show: the design values until the file is read
    // The idle time as last read, and the minutes text it was shown as: an
    // unchanged field keeps the seconds exactly (a hand-written 90 stays 90).
    int m_idleSeconds = DefaultIdleSeconds;
    std::string m_idleShown;
    std::optional<int> m_desktopDelay;
    bool m_idleReported = false;   // a bad idle time in the file is reported once per dialog
};

} // namespace tavrel
