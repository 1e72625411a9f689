/*
 * Turns the dialog's events into reads and writes through SetupServices and into updates of
 * SetupView. The held values mirror the controls: edits flow into them, an activation from the
 * program replaces them from the file, and OK writes them out. The idle time is also kept as
 * seconds with the minutes text last shown, so a save can tell whether the user altered that
 * field. opened() has to run first, because it settles the link state, the shown idle text and the
 * desktop delay that later clicks and saves consult.
 */
#include "core/setupcontroller.h"

#include "core/errors.h"

#include <exception>

namespace tavrel {

SetupController::SetupController(SetupView &view, SetupServices &services) : m_view(view), m_services(services) {}

void SetupController::show() { m_view.showValues(m_values); }

void SetupController::opened()
{
    // Asking may start a helper program: once per dialog, for both labels.
    m_linksLive = m_services.webPagesOpen();
    m_view.showLinksLive(m_linksLive);
    // Both strings are set together; otherwise OK would take an untouched field for typed text.
    m_values.idleMinutes = m_idleShown = idleMinutesText(m_idleSeconds);
    show();
    try {
        m_desktopDelay = m_services.desktopBlankDelay();
    } catch (const std::exception &) {
        m_desktopDelay.reset();   // only a hint beside the field
    }
    m_view.showDesktopDelay(desktopDelayText(m_desktopDelay));
}

void SetupController::activated(ActivationFrom from)
{
    // Reloading after the error report would replace the text the report is
    // about; coming back from another program is no move inside this one.
    if (from != ActivationFrom::Program)
        return;
    // Works on a copy: if the idle time fails to read after the file did, the controls and the
    // held values stay as they were.
    DialogSettings values = m_values;
    IdleDelayReading idle;
    try {
        // Leaves every value as it is when the file is absent.
        const std::string folder = m_services.settingsFolder();
        readDialogSettings(folder, values);
        // A system idle time takes precedence, and the settings file is then not asked for one.
        if (const std::optional<int> system = m_services.systemIdleDelay())
            idle.seconds = *system;
        else
            idle = readIdleDelay(folder);
    } catch (const std::exception &e) {
        m_view.showError(e.what());
        return;
    }
    m_idleSeconds = idle.seconds;
    values.idleMinutes = m_idleShown = idleMinutesText(idle.seconds);
    m_values = values;
    show();
    // Comes after show(), so the usable value is already in the field. The flag is set before the
    // report, so an activation during it cannot repeat it.
    if (idle.badText && !m_idleReported) {
        m_idleReported = true;
        m_view.showError(ConversionError(*idle.badText).what());
    }
}

void SetupController::textChanged(SetupField field, const std::string &text)
{
    // m_idleShown stays untouched here. With 10 shown, typing 15 and then 10 again counts as no
    // change in okPressed().
    if (field == SetupField::Edit1)
        m_values.speed = text;
    else if (field == SetupField::Edit2)
        m_values.pixels = text;
    else if (field == SetupField::Edit3)
        m_values.idleMinutes = text;
}

void SetupController::boxChanged(SetupField field, bool ticked)
{
    switch (field) {
    case SetupField::topic: m_values.topic = ticked; break;
    case SetupField::resume: m_values.resume = ticked; break;
    case SetupField::fixed: m_values.fixed = ticked; break;
    case SetupField::latin: m_values.latin = ticked; break;
    case SetupField::english: m_values.english = ticked; break;
    case SetupField::Edit1:
    case SetupField::Edit2:
    case SetupField::Edit3: break;
    }
}

void SetupController::okPressed()
{
    // An untouched field writes nothing: the file's own value (or its
    // absence) stays as it is.
    const bool idleTyped = m_values.idleMinutes != m_idleShown;
    // An untouched field still supplies its last read seconds to the too-late check below.
    int idleSeconds = m_idleSeconds;
    if (idleTyped) {
        // Converted before anything is written, so a bad idle time also keeps the other settings
        // from being saved.
        const std::optional<int> typed = idleSecondsFromMinutes(m_values.idleMinutes);
        if (!typed) {
            m_view.showError(ConversionError(m_values.idleMinutes).what());
            return;
        }
        idleSeconds = *typed;
    }
    try {
        const bool systemKeepsIdle = m_services.systemIdleDelay().has_value();
        writeDialogSettings(m_services.settingsFolder(), m_values,
                            idleTyped && !systemKeepsIdle ? std::optional<int>(idleSeconds) : std::nullopt);
        // Runs after the file is written. If it throws, the other settings are saved but
        // m_idleShown is still the old text, so the next OK tries the idle time again.
        if (idleTyped && systemKeepsIdle)
            m_services.setSystemIdleDelay(idleSeconds);
        // Updated once the writes succeed: if the apply below fails, a second OK does not write
        // the same idle time again.
        m_idleSeconds = idleSeconds;
        m_idleShown = m_values.idleMinutes;
        if (saverComesTooLate(idleSeconds, m_desktopDelay))
            m_view.showInformation(saverTooLateMessage(idleSeconds, *m_desktopDelay));
        // The saver reads what was just written; a number it cannot read stops
        // here, with the dialog and its text still there to correct.
        if (m_overSaver && !m_services.applyToSaver())
            return;
    } catch (const std::exception &e) {
        m_view.showError(e.what());
        return;
    }
    m_view.close();
}

void SetupController::cancelPressed() { m_view.close(); }

void SetupController::labelClicked(SetupLabel label)
{
    const SetupClickAction click = setupClickAction(label, m_linksLive);
    switch (click.action) {
    case SetupClick::OpenLink:
        try {
            m_services.openUrl(click.url);
        } catch (const std::exception &e) {
            m_view.showError(e.what());
        }
        break;
    case SetupClick::AddShortcut: shortcutClicked(); break;
    case SetupClick::Install: installClicked(); break;
    case SetupClick::None: break;
    }
}

void SetupController::shortcutClicked()
{
    // Precedes the attempt, so the colour changes even when no shortcut can be written.
    m_view.markShortcutClicked();
    try {
        const ShortcutPlan plan = planShortcut(m_services.shortcutFacts());
        // An unknown desktop folder takes the same path to the report as a refused write, naming
        // just the file.
        if (!plan.folderKnown)
            throw WriteError(plan.path);
        m_services.writeShortcut(plan);
    } catch (const std::exception &e) {
        m_view.showError(e.what());
    }
}

void SetupController::installClicked()
{
    const std::string path = installProgramPath(m_services.programFolder());
    // Asked first with the file's presence alone; only an Install answer leads to the attempt,
    // whose outcome then picks the message.
    InstallStep step = installLabelStep(m_services.isFile(path));
    if (step.action == InstallAction::Install) {
        try {
            step = installLabelStep(true, m_services.installScreenSaver(path));
        } catch (const std::exception &e) {
            m_view.showError(e.what());
            return;
        }
    }
    if (step.action == InstallAction::ShowInformation)
        m_view.showInformation(step.text);
}

} // namespace tavrel
