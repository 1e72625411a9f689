#pragma once
// The settings dialog: edits and saves the seven settings, applies them at once
// to a running saver window, writes the desktop launcher and registers the saver
// with the desktop's screen saver.
#include "core/controlhit.h"
#include "core/design.h"
#include "core/saverinstall.h"
#include "core/setupcontroller.h"
#include "core/shortcutplan.h"

#include <QDialog>
#include <QPushButton>
#include <QString>
#include <functional>
#include <optional>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tavrel {

class TClickLabel;
class TPicture;
struct DialogSettings;

// A push button with the form library's integer mark.
class TBitBtn : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
    int Tag = 0;   // 1: the dialog was opened over a running saver window
};

class TSetupForm final : public QDialog {
    Q_OBJECT
public:
    explicit TSetupForm(QWidget *parent = nullptr);
    ~TSetupForm() override;

    // The handlers forward to the dialog's controller (core/setupcontroller.h),
    // which decides what each does.
    void FormActivate();   // reload the controls from the settings file
    void BitBtn1Click();   // OK: save, apply to the saver when Tag is 1, close
    void CancelClick();
    void Label6Click();    // desktop launcher
    void Label7Click();    // register as the desktop's screen saver

    QLabel *Label4, *Label3;
    TPicture *Image2;
    QLabel *Label1, *Label2, *Label5;
    QLabel *Label8, *Label9, *Label10;   // the idle time's caption and unit; the desktop's own delay
    TClickLabel *mdURLLabel1, *mdURLLabel2;
    TClickLabel *Label6, *Label7;
    QLineEdit *Edit1, *Edit2, *Edit3;   // Edit3: the idle time in minutes
    TBitBtn *Cancel, *BitBtn1;
    QCheckBox *topic, *resume, *fixed, *latin, *english;

    // What the dialog asks of the desktop. Every dialog uses the one shared set;
    // tests replace members (a temporary program folder, a fake link opener, an
    // information box that does not block) and put defaults() back afterwards.
    struct Services {
        std::function<std::string()> programDir;     // ending in "/"
        std::function<bool()> hasHtmlHandler;        // asked once per dialog, as its link labels are made
        std::function<void(const QString &url)> openUrl;
        // The "Information" box; the default shows it modally over the dialog.
        std::function<void(QWidget *parent, const QString &text)> showInformation;
        std::function<ShortcutFacts()> shortcutFacts;
        std::function<void(const ShortcutPlan &plan)> writeShortcut;   // throws WriteError
        std::function<bool(const std::string &path)> scrFileExists;
        std::function<InstallOutcome(const std::string &scrPath)> installScreenSaver;   // throws Error
        std::function<std::optional<int>()> desktopBlankDelay;   // seconds, 0 never; nothing when unknown
        std::function<void()> quitProgram;           // a main-window dialog closed
        static Services defaults();
    };
    static Services &services();

    // Whether the link label was live when it was created.
    bool isLinkLive(const TClickLabel *label) const;

signals:
    // OK saved the file of a dialog opened over a running saver (Tag 1): the
    // saver applies the settings at once. A receiver whose set-up pass failed
    // (already reported) sets *applied to false, and the dialog stays open.
    void settingsSaved(bool *applied);
    // A dialog over the saver is closing: the saver takes the activation back.
    void closingOverSaver();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;   // Esc: the same as Cancel

private:
    class View;
    class Desktop;
    friend class View;

    void buildControls();
    void setUpLinkLabel(TClickLabel *label, const design::Control &c, SetupLabel which);
    void showLinksLive(bool live);
    void showValues(const DialogSettings &values);
    void showDesktopDelay(const std::string &text);

    std::unique_ptr<View> m_view;
    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<SetupController> m_controller;
};

// The newest settings dialog, when there is one.
extern TSetupForm *SetupForm;

} // namespace tavrel
