// The settings dialog on the offscreen platform, with a temporary folder as the
// program folder and every desktop service replaced by a recorder.
#include "core/errors.h"
#include "core/layout.h"
#include "ui/bkg.h"
#include "ui/errorreport.h"
#include "ui/setup.h"
#include "platform/paths.h"
#include "ui/widgets.h"

#include "support/settingsfile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace tavrel;

namespace {

// What an untouched dialog saves when there is no file.
const char *const DesignFile = tavrel::test::ShippedSettings;

// The five check boxes in tab order as "0"/"1".
QString ticks(const TSetupForm &d) {
    QString text;
    // The position in the result is fixed by this list: topic, resume, fixed, latin, english. The
    // design values "01000" therefore mean that only resume is ticked. Changing the order here
    // changes the meaning of every expected string in the tests.
    for (const QCheckBox *box : {d.topic, d.resume, d.fixed, d.latin, d.english})
        text += box->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

} // namespace

// Each test slot drives a real TSetupForm, or one opened by a TSaverForm, and then checks three
// things: the file in the temporary folder, the state of the widgets, and the members below. The
// recorders installed by init() capture this and read the members when called, so a test can
// change an answer such as m_launcherFails after init() and still have it take effect. Qt Test
// runs init() and cleanup() around every data row, so nothing recorded in one row reaches the
// next.
class TestSetup : public QObject {
    Q_OBJECT

private:
    // Held by pointer so that init() can make a fresh folder for each row. Resetting it deletes
    // the folder and its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::string m_programDir;   // ending in "/"
    // The answer given by the hasHtmlHandler service, looked up at the time of the call.
    bool m_htmlHandler = true;
    QStringList m_reports, m_urls, m_information, m_installed;
    // What the installScreenSaver recorder returns after noting the path.
    InstallOutcome m_installOutcome = InstallOutcome::Installed;
    // Counts attempts, not successes: a call that throws is counted too.
    int m_launchers = 0;
    int m_quits = 0;
    // Makes the writeShortcut recorder throw WriteError in place of returning.
    bool m_launcherFails = false;

    // The settings file under whichever letter case it was made.
    QByteArray settingsFile() const {
        // QDir matches name filters without regard to case unless QDir::CaseSensitive is given, so
        // this also finds tavrelsvr.INI on a case-sensitive file system.
        const QStringList names = QDir(m_dir->path()).entryList({QStringLiteral("tavrelsvr.ini")}, QDir::Files);
        // The marker keeps "no file was written" apart from "an empty file was written", which
        // would give an empty byte array.
        if (names.isEmpty())
            return "<none>";
        QFile f(m_dir->filePath(names.first()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    // Replaces the whole file. The QFile closes on return, so the content is on disk before a
    // dialog reads it; call this before the dialog is activated, because activation is what loads
    // the file.
    void writeSettings(const QByteArray &content) const {
        QFile f(m_dir->filePath(QStringLiteral("tavrelsvr.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    SaverOptions saverOptions(QSize screen) const {
        SaverOptions options;
        options.programDir = m_programDir;
        // Any picture name gets a 40 by 297 image, so the saver's layout doesn't depend on picture
        // files being present.
        options.loadPicture = [](const std::string &) { return QImage(40, 297, QImage::Format_RGB32); };
        options.screenSize = screen;
        return options;
    }

    // Shows a window and gives it the activation. The offscreen platform queues
    // the activation as a window-system event; processing the queue delivers it
    // (no timer is involved).
    static bool showActive(QWidget &w) {
        w.show();
        w.activateWindow();
        QApplication::processEvents();
        return QApplication::activeWindow() == &w;
    }

    // Once the modal box that is about to open holds the activation, notes its
    // title and text and closes it. Each look is a zero-time queued call.
    static void closeModalBoxWhenActive(std::shared_ptr<QString> seen, int looks = 10000) {
        QTimer::singleShot(0, qApp, [seen, looks] {
            auto *modal = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // The count runs down from 10000, and at 0 a box is closed even without the
            // activation, so a box that never becomes active can't hang the test.
            if (modal && (QApplication::activeWindow() == modal || looks == 0)) {
                *seen = modal->windowTitle() + QLatin1Char(':') + modal->text();
                modal->done(QMessageBox::Ok);
            } else if (looks > 0) {
                closeModalBoxWhenActive(seen, looks - 1);
            }
        });
    }

private slots:
    // Runs before every test function and every data row. The services have to be replaced before
    // a test creates its dialog, since some answers are taken at creation, as linkLabels() shows
    // for the browser check.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_programDir = m_dir->path().toStdString() + "/";
        m_htmlHandler = true;
        m_reports.clear();
        m_urls.clear();
        m_information.clear();
        m_installed.clear();
        m_installOutcome = InstallOutcome::Installed;
        m_launchers = 0;
        m_quits = 0;
        m_launcherFails = false;

        // A reference to the one set shared by all dialogs; a copy would leave the real desktop
        // services in place. The replacements last until cleanup() puts the defaults back.
        auto &s = TSetupForm::services();
        s.programDir = [this] { return m_programDir; };
        s.hasHtmlHandler = [this] { return m_htmlHandler; };
        s.openUrl = [this](const QString &url) { m_urls << url; };
        s.showInformation = [this](QWidget *, const QString &text) { m_information << text; };
        // Fixed facts make the launcher's path predictable: the folder "/nowhere" leads to
        // "/nowhere/Run Tavrel Veredidu.desktop", the path expected in desktopLauncher_data().
        // Nothing is created there, because writeShortcut is replaced as well.
        s.shortcutFacts = [] { return ShortcutFacts{ShortcutFormat::DesktopEntry, "/opt/Tavrel.scr", "/nowhere"}; };
        s.writeShortcut = [this](const ShortcutPlan &plan) {
            // Counted before the possible throw, so that failed attempts show up in m_launchers.
            ++m_launchers;
            if (m_launcherFails)
                throw WriteError(plan.path);
        };
        s.installScreenSaver = [this](const std::string &path) {
            m_installed << QString::fromStdString(path);
            return m_installOutcome;
        };
        s.quitProgram = [this] { ++m_quits; };
        ErrorReport::setSink([this](const QString &message) { m_reports << message; });
    }

    // Runs after a failed test too. The recorders hold a pointer to this object, so they are taken
    // out here and don't outlast the test they belong to.
    void cleanup() {
        TSetupForm::services() = TSetupForm::Services::defaults();
        ErrorReport::setSink({});
        m_dir.reset();
    }

    // --- Saving and closing ------------------------------------------------------------------

    void closingTheMainDialog_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("OK over a missing file writes the design values") << "ok" << QByteArray(DesignFile);
        QTest::newRow("Enter in an edit field acts as OK") << "enter in Edit1" << QByteArray(DesignFile);
        QTest::newRow("Enter on the focused Cancel button does not save") << "enter on Cancel" << QByteArray("<none>");
        QTest::newRow("Cancel writes nothing") << "cancel" << QByteArray("<none>");
        QTest::newRow("Esc writes nothing") << "escape" << QByteArray("<none>");
        QTest::newRow("the close box writes nothing") << "close box" << QByteArray("<none>");
    }
    void closingTheMainDialog() {
        QFETCH(QString, action);
        QFETCH(QByteArray, file);
        TSetupForm d;
        QVERIFY(showActive(d));
        // No file: the design values stay.
        QCOMPARE(d.Edit1->text(), QStringLiteral("50"));
        QCOMPARE(d.Edit2->text(), QStringLiteral("1"));
        // Only resume is ticked by design.
        QCOMPARE(ticks(d), QStringLiteral("01000"));

        if (action == "ok")
            QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
        else if (action == "enter in Edit1") {
            // Cancel has the focus when the dialog opens, so the focus must be moved first. The
            // next case relies on that same initial focus and sends Return to Cancel directly.
            d.Edit1->setFocus();
            QTest::keyClick(d.Edit1, Qt::Key_Return);
        } else if (action == "enter on Cancel") {
            QTest::keyClick(d.Cancel, Qt::Key_Return);
        } else if (action == "cancel")
            QTest::mouseClick(d.Cancel, Qt::LeftButton);
        else if (action == "escape")
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            d.close();

        QCOMPARE(settingsFile(), file);
        QVERIFY(!d.isVisible());
        QCOMPARE(m_quits, 1);   // the main window's close ends the program
        QVERIFY(m_reports.isEmpty());
    }

    void savesTheControlsExactlyAsTyped() {
        // The foreign section and key must survive the save, and speed must be changed where it
        // stands. The keys missing from [settings] are added after it in a fixed order.
        writeSettings("[other]\nkeep=me\n[settings]\nspeed=50\n");
        TSetupForm d;
        // Loads the file without showing a window. The file has no flags, so all boxes are
        // unticked at this point; fixed and latin aren't touched below and are therefore saved as
        // 0.
        d.FormActivate();
        d.Edit1->setText(QStringLiteral("abc"));
        // The text isn't checked or trimmed on saving: the spaces around -3 and the non-number
        // "abc" both reach the file unchanged.
        d.Edit2->setText(QStringLiteral(" -3 "));
        d.topic->setChecked(true);
        d.resume->setChecked(false);
        d.english->setChecked(true);
        d.BitBtn1Click();
        QCOMPARE(settingsFile(),
                 QByteArray("[other]\nkeep=me\n[settings]\nspeed=abc\npixels= -3 \ntopic jump=1\nresume=0\n"
                            "fixed size=0\nLatin=0\nEnglish=1\n"));
        QVERIFY(m_reports.isEmpty());
    }

    void anUnwritableFolderIsReportedAndTheDialogStaysOpen() {
        // A folder whose parent is a regular file: refused even for root.
        QFile blocker(m_dir->filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The program folder now lies "inside" a regular file, so no file can be created in it.
        m_programDir = m_dir->filePath(QStringLiteral("file")).toStdString() + "/";
        TSetupForm d;
        QVERIFY(showActive(d));
        d.BitBtn1Click();
        // The program's folder cannot be written: the per-user file is the one,
        // and here its folder cannot be made either.
        QCOMPARE(m_reports, QStringList{QStringLiteral("Unable to write to %1tavrelsvr.INI.")
                                            .arg(QString::fromStdString(tavrel::userSettingsDir()))});
        QVERIFY(d.isVisible());
        QCOMPARE(m_quits, 0);
    }

    // The old behaviour closed the newest dialog whichever OK was pressed.
    void okClosesItsOwnDialogNotTheNewest() {
        TSetupForm older;
        older.BitBtn1->Tag = 1;   // no saver listens: OK only saves and closes
        QVERIFY(showActive(older));
        TSetupForm newer;
        newer.BitBtn1->Tag = 1;
        QVERIFY(showActive(newer));
        // SetupForm points to the dialog created last. Closing the older one must neither use this
        // pointer to pick the dialog nor change it.
        QCOMPARE(SetupForm, &newer);

        older.Edit1->setText(QStringLiteral("10"));
        older.BitBtn1Click();

        QVERIFY(!older.isVisible());
        QVERIFY(newer.isVisible());
        QCOMPARE(SetupForm, &newer);
        // Both dialogs share one settings file, so this shows that the values came from the older
        // dialog, the one whose OK was used. The line end in the pattern rules out a value such as
        // 100.
        QVERIFY(settingsFile().contains("speed=10\n"));
        // Over the saver a dialog is only hidden: the program goes on.
        QCOMPARE(m_quits, 0);
        QVERIFY(!older.testAttribute(Qt::WA_QuitOnClose));
    }

    // --- Loading -----------------------------------------------------------------------------

    void firstActivationFillsTheControlsFromTheFile_data() {
        // The boxes column uses the order of ticks(). In the first row topic is 1, resume 0, fixed
        // 2, latin 1 and english $1, which gives "10111": a 2 and a $1 count as ticked just as a 1
        // does.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("edit1");
        QTest::addColumn<QString>("edit2");
        QTest::addColumn<QString>("boxes");
        QTest::newRow("every key, flags in any letter case")
            << QByteArray("[Settings]\nspeed=10\npixels=-2\ntopic jump=1\nresume=0\nfixed size=2\nLATIN=1\n"
                          "english=$1\n")
            << "10" << "-2" << "10111";
        // Unlike a missing file, which leaves the design values, an existing file decides every
        // control. Resume is ticked by design but has no key here, so it ends up unticked.
        QTest::newRow("absent keys give empty text and unticked boxes")
            << QByteArray("[settings]\nfixed size=1\n") << "" << "" << "00100";
        QTest::newRow("a damaged file shows its text and reads bad flags as unticked")
            << QByteArray("[settings]\nspeed=fast\npixels=1e2\ntopic jump=yes\nresume=true\n")
            << "fast" << "1e2" << "00000";
    }
    void firstActivationFillsTheControlsFromTheFile() {
        QFETCH(QByteArray, file);
        QFETCH(QString, edit1);
        QFETCH(QString, edit2);
        QFETCH(QString, boxes);
        writeSettings(file);
        TSetupForm d;
        // Showing the dialog delivers its first activation, and that loads the file written above.
        QVERIFY(showActive(d));
        QCOMPARE(d.Edit1->text(), edit1);
        QCOMPARE(d.Edit2->text(), edit2);
        QCOMPARE(ticks(d), boxes);
    }

    // Typed but unsaved text is replaced when the dialog gets the activation back
    // from another window of the program.
    void reactivationReloads_data() {
        QTest::addColumn<QString>("from");
        QTest::newRow("another window of the program") << "window";
        QTest::newRow("an activation event sent to the dialog") << "event";
    }
    void reactivationReloads() {
        QFETCH(QString, from);
        writeSettings("[settings]\nspeed=20\n");
        TSetupForm d;
        QVERIFY(showActive(d));
        QCOMPARE(d.Edit1->text(), QStringLiteral("20"));
        d.Edit1->setText(QStringLiteral("99"));

        // The first way moves the real activation to another window and back; the second delivers
        // only the event, synchronously, with no change of active window. Either must discard the
        // typed 99 and show the 20 from the file.
        if (from == "window") {
            QWidget other;
            QVERIFY(showActive(other));
            other.hide();
            QVERIFY(showActive(d));
        } else {
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(&d, &activate);
        }
        QCOMPARE(d.Edit1->text(), QStringLiteral("20"));
    }

    // The dialog's own Information box counts as another window; the application's
    // error report does not. The real modal boxes, each closed once it holds the
    // activation.
    void reactivationAfterAModalBox_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("edit1");
        QTest::newRow("Information reloads") << "information" << "20";
        QTest::newRow("the error report keeps what was typed") << "error report" << "99";
    }
    void reactivationAfterAModalBox() {
        QFETCH(QString, box);
        QFETCH(QString, edit1);
        writeSettings("[settings]\nspeed=20\n");
        // Undoes two of the replacements made by init(), so that the real message boxes open. The
        // launcher writer stays replaced and is told to fail, which is what triggers the error
        // report.
        TSetupForm::services().showInformation = TSetupForm::Services::defaults().showInformation;
        ErrorReport::setSink({});
        m_launcherFails = true;
        TSetupForm d;
        QVERIFY(showActive(d));
        d.Edit1->setText(QStringLiteral("99"));

        auto seen = std::make_shared<QString>();
        // Queued before the click, because the click doesn't return until the box is closed.
        closeModalBoxWhenActive(seen);
        if (box == "information")
            d.Label7Click();   // no Tavrel.scr in the folder
        else
            d.Label6Click();   // the launcher cannot be written
        QVERIFY2(!seen->isEmpty(), "no modal box was shown");
        QVERIFY(seen->startsWith(box == "information" ? "Information" : ApplicationTitle));
        // The window manager hands the activation back to the dialog.
        QVERIFY(showActive(d));
        QCOMPARE(d.Edit1->text(), edit1);
    }

    // --- Over a running saver window ---------------------------------------------------------

    void okAppliesTheSettingsToTheSaver_data() {
        QTest::addColumn<QString>("speed");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<QStringList>("reports");
        QTest::newRow("a new delay and the screen-wide frame apply at once") << "10" << true << QStringList{};
        QTest::newRow("unticking fixed brings back the fixed-size frame") << "10" << false << QStringList{};
        QTest::newRow("an invalid delay is reported and the dialog stays open")
            << "abc" << true << QStringList{"'abc' is not a valid integer value."};
    }
    void okAppliesTheSettingsToTheSaver() {
        QFETCH(QString, speed);
        QFETCH(bool, fixed);
        QFETCH(QStringList, reports);
        const int screenWidth = 1280;
        // The frame starts the other way round, so every row shows a change.
        writeSettings(QByteArrayLiteral("[settings]\nspeed=50\npixels=1\nfixed size=") + (fixed ? "0" : "1") + "\n");
        TSaverForm saver(saverOptions(QSize(screenWidth, 1024)));
        const SaverLayout before = saver.layout();

        saver.Button1Click();
        TSetupForm *d = saver.setupDialog();
        QVERIFY(d);
        // Activation reloads the controls from the file, so it has to come before the edits; the
        // other way round the typed values would be lost.
        QVERIFY(showActive(*d));
        d->Edit1->setText(speed);
        d->fixed->setChecked(fixed);
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);

        QCOMPARE(m_reports, reports);
        QCOMPARE(saver.controller().settings().FitScreenWidth, fixed);   // the flags are read before the numbers
        if (reports.isEmpty()) {
            // The dialog is destroyed from the event loop some time after the click, so this has
            // to wait and can't check just once.
            QTRY_VERIFY(!saver.setupDialog());   // closed, and with it gone
            QCOMPARE(saver.Timer2->interval(), 10u);
            // With fixed ticked, Panel1 is 1280 - 20 = 1260 wide; with it unticked the width must
            // be something else.
            QCOMPARE(saver.layout().Panel1.width == screenWidth - 20, fixed);
            QVERIFY(saver.layout() != before);
        } else {
            QVERIFY(d->isVisible());
            QCOMPARE(saver.Timer2->interval(), 50u);
            QCOMPARE(saver.layout(), before);   // the pass ended before the layout
        }
        QCOMPARE(m_quits, 0);
    }

    void closingADialogOverTheSaverHandsTheActivationBack() {
        TSaverForm saver(saverOptions(QSize(1024, 768)));
        QVERIFY(showActive(saver));
        saver.Button1Click();
        // A QPointer becomes null when the dialog is deleted, so the test can wait for the
        // deletion without touching a dangling pointer.
        QPointer<TSetupForm> d = saver.setupDialog();
        QVERIFY(d && showActive(*d));
        QTest::keyClick(d, Qt::Key_Escape);
        QApplication::processEvents();
        QTRY_VERIFY(!d);
        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&saver));
        QCOMPARE(m_quits, 0);
    }

    void dialogsOverTheSaverBelongToItAndEndWhenClosed() {
        // Opened and closed again and again: none is left behind; while one is
        // open it is the saver's own (the window system keeps it above the
        // saver), and the Settings button brings that one forward.
        auto saver = std::make_unique<TSaverForm>(saverOptions(QSize(1024, 768)));
        QVERIFY(showActive(*saver));
        const auto dialogsAlive = [] {
            int n = 0;
            // allWidgets() includes hidden widgets, so a dialog that was closed but never deleted
            // would still be counted.
            for (QWidget *w : QApplication::allWidgets())
                n += qobject_cast<TSetupForm *>(w) != nullptr;
            return n;
        };
        for (int i = 0; i < 5; ++i) {
            saver->Button1Click();
            QPointer<TSetupForm> d = saver->setupDialog();
            QVERIFY(d);
            // A second press while the dialog is open must give the same object, not a second
            // dialog.
            saver->Button1Click();
            QCOMPARE(saver->setupDialog(), d.data());
            QCOMPARE(d->parentWidget(), saver.get());
            QVERIFY(d->isWindow());
            // The transient parent is the window-system side of the ownership; parentWidget()
            // above covers only the Qt side.
            QCOMPARE(d->windowHandle()->transientParent(), saver->windowHandle());
            d->close();
            QTRY_VERIFY(!d);
        }
        QCOMPARE(dialogsAlive(), 0);
        // One left open goes with its saver.
        saver->Button1Click();
        QCOMPARE(dialogsAlive(), 1);
        // The open dialog is a child of the saver, so deleting the saver deletes it at once and no
        // waiting is needed.
        saver.reset();
        QCOMPARE(dialogsAlive(), 0);
    }

    // --- Keyboard ----------------------------------------------------------------------------

    void tabOrderStartsAtCancel() {
        TSetupForm d;
        QVERIFY(showActive(d));
        // The expected stops after Cancel. Cancel is also the last entry, so the ten Tab presses
        // go round once and prove that the order wraps.
        const QList<QWidget *> order{d.Edit1, d.Edit2, d.Edit3, d.BitBtn1, d.topic, d.resume,
                                     d.fixed, d.latin, d.english, d.Cancel};
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d.Cancel));
        for (QWidget *expected : order) {
            // Sent to whichever widget has the focus now, so each step continues from the one
            // before.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
    }

    // --- Link labels -------------------------------------------------------------------------

    void linkLabels_data() {
        QTest::addColumn<bool>("handler");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("with a web browser the labels are live")
            << true << QStringList{"http://www.example.org/tavrel", "mailto:support@example.org"};
        QTest::newRow("without one a click does nothing") << false << QStringList{};
    }
    void linkLabels() {
        QFETCH(bool, handler);
        QFETCH(QStringList, opened);
        // Must be set before the dialog is created, which is when the labels become live or stay
        // plain.
        m_htmlHandler = handler;
        TSetupForm d;
        QVERIFY(showActive(d));
        // Decided at creation: a browser installed later changes nothing.
        m_htmlHandler = !handler;
        for (TClickLabel *label : {d.mdURLLabel1, d.mdURLLabel2}) {
            QCOMPARE(d.isLinkLive(label), handler);
            QCOMPARE(label->cursor().shape(), handler ? Qt::PointingHandCursor : Qt::ArrowCursor);
            QCOMPARE(label->font().underline(), handler);
            QCOMPARE(label->palette().color(QPalette::WindowText),
                     handler ? QColor(0, 0, 255) : d.palette().color(QPalette::WindowText));
            QTest::mouseClick(label, Qt::LeftButton);
        }
        QCOMPARE(m_urls, opened);
        QCOMPARE(d.mdURLLabel1->text(), QStringLiteral("www.example.org/tavrel"));
    }

    // --- Action labels -----------------------------------------------------------------------

    void desktopLauncher_data() {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("reports");
        QTest::newRow("written") << false << QStringList{};
        QTest::newRow("a failed write is reported")
            << true << QStringList{"Unable to write to /nowhere/Run Tavrel Veredidu.desktop."};
    }
    void desktopLauncher() {
        QFETCH(bool, fails);
        QFETCH(QStringList, reports);
        m_launcherFails = fails;
        TSetupForm d;
        QVERIFY(showActive(d));
        QTest::mouseClick(d.Label6, Qt::LeftButton);
        // The second click shows that a launcher is written each time and that a failure doesn't
        // disable the label: two attempts, and in the failing row the same report twice.
        QTest::mouseClick(d.Label6, Qt::LeftButton);
        QCOMPARE(m_launchers, 2);
        QCOMPARE(m_reports, fails ? reports + reports : reports);
        // The label turns white at the first click and stays white.
        QCOMPARE(d.Label6->palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(d.isVisible());
    }

    void installation_data() {
        QTest::addColumn<bool>("scrPresent");
        // The outcome travels as an int and is cast back in installation(), so the enum itself
        // needn't be known to Qt's meta-type system.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("information");
        QTest::newRow("Tavrel.scr beside the program is registered") << true << int(InstallOutcome::Installed) << QString();
        // The outcome plays no part in this row, because the installer isn't called when the file
        // is missing.
        QTest::newRow("without Tavrel.scr the user is told") << false << int(InstallOutcome::Installed)
                                                             << QStringLiteral("Screensaver file Tavrel.scr not found");
        QTest::newRow("without a screen-saver program the user is told")
            << true << int(InstallOutcome::NoDaemon) << QString::fromLatin1(NoScreenSaverDaemonMessage);
        QTest::newRow("a Wayland desktop without idle notification is named")
            << true << int(InstallOutcome::NoIdleProtocol) << QString::fromLatin1(NoIdleProtocolMessage);
    }
    void installation() {
        QFETCH(bool, scrPresent);
        QFETCH(int, outcome);
        QFETCH(QString, information);
        m_installOutcome = InstallOutcome(outcome);
        if (scrPresent) {
            // An empty file is enough: the dialog looks for its presence, and the recorder never
            // reads it.
            QFile scr(m_dir->filePath(QStringLiteral("Tavrel.scr")));
            QVERIFY(scr.open(QIODevice::WriteOnly));
        } else {
            // A folder of that name is not the file.
            QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Tavrel.scr")));
        }
        TSetupForm d;
        QVERIFY(showActive(d));
        QTest::mouseClick(d.Label7, Qt::LeftButton);
        if (scrPresent)
            QCOMPARE(m_installed, QStringList{m_dir->filePath(QStringLiteral("Tavrel.scr"))});
        else
            QVERIFY(m_installed.isEmpty());
        // An empty text in the data row means that no information may be shown at all, not that an
        // empty message is expected.
        QCOMPARE(m_information, information.isEmpty() ? QStringList{} : QStringList{information});
        QVERIFY(m_reports.isEmpty());
    }
};

QTEST_MAIN(TestSetup)
#include "test_setup.moc"
