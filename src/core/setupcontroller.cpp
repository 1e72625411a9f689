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
    show();
}

void SetupController::activated(ActivationFrom from)
{
    // Reloading after the error report would replace the text the report is
    // about; coming back from another program is no move inside this one.
    if (from != ActivationFrom::Program)
        return;
    DialogSettings values = m_values;
    try {
        // Leaves every value as it is when the file is absent.
        readDialogSettings(m_services.settingsFolder(), values);
    } catch (const std::exception &e) {
        m_view.showError(e.what());
        return;
    }
    m_values = values;
    show();
}

void SetupController::textChanged(SetupField field, const std::string &text)
{
    if (field == SetupField::Edit1)
        m_values.speed = text;
    else if (field == SetupField::Edit2)
        m_values.pixels = text;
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
    case SetupField::Edit2: break;
    }
}

void SetupController::okPressed()
{
    try {
        writeDialogSettings(m_services.settingsFolder(), m_values);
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
    m_view.markShortcutClicked();
    try {
        const ShortcutPlan plan = planShortcut(m_services.shortcutFacts());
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
