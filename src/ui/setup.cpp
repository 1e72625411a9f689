#include "ui/setup.h"

#include "core/saverinstall.h"
#include "core/settings.h"
#include "core/version.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/screensaverinstall.h"
#include "platform/urlhandler.h"
#include "ui/errorreport.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <limits>

namespace tavrel {

TSetupForm *SetupForm = nullptr;

const char *const TSetupForm::WebAddress = "www.example.org/tavrel";
const char *const TSetupForm::MailAddress = "support@example.org";

namespace {

const QColor Green(0, 128, 0);
const QColor Yellow(255, 255, 0);
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor LinkBlue(0, 0, 255);

void setBackground(QWidget *w, const QColor &color) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

void setTextColor(QWidget *w, const QColor &color) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, color);
    w->setPalette(pal);
}

// Labels other than the green band size themselves to their text from their
// design top-left corner, so a font a little wider than the design's still shows
// the whole text.
void autoSize(QLabel *label) { label->resize(label->sizeHint()); }

QString fromStd(const std::string &s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

bool isErrorReport(QWidget *w) {
    const auto *box = qobject_cast<QMessageBox *>(w);
    return box && box->icon() == QMessageBox::Critical && box->windowTitle() == QLatin1String(ApplicationTitle);
}

// Follows which window of the program holds the activation, so a dialog can tell
// where the activation came from when it gets it back. As an application-wide
// event filter it sees each activation before the window does. Windows that
// share the activation of a window they own get activation events of their own;
// only QApplication::activeWindow() says which window really has it.
class ActivationTracker final : public QObject {
public:
    using QObject::QObject;

    // Whether the activation `w` has just received is one the dialog reloads on:
    // `w` is the program's active window, and it did not come back from the error
    // report, nor from another program while `w` stayed the program's last active
    // window.
    bool countsFor(const QWidget *w) const {
        if (QApplication::activeWindow() != w)
            return false;
        if (m_current != w)
            return true;   // an activation the filter did not see: take it
        if (m_previousWasReport)
            return false;
        return !(m_returnedFromOutside && m_previous == w);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::ApplicationStateChange) {
            if (QGuiApplication::applicationState() != Qt::ApplicationActive)
                m_outside = true;
        } else if (event->type() == QEvent::WindowActivate) {
            QWidget *active = QApplication::activeWindow();
            if (active && active != m_current) {
                m_previous = m_current;
                m_previousWasReport = m_currentIsReport;
                m_current = active;
                m_currentIsReport = isErrorReport(active);
                m_returnedFromOutside = m_outside;
                m_outside = false;
            } else if (active && m_outside) {
                // Back from another program to the same window.
                m_previous = m_current;
                m_previousWasReport = m_currentIsReport;
                m_returnedFromOutside = true;
                m_outside = false;
            }
        }
        return false;
    }

private:
    QPointer<QWidget> m_previous, m_current;
    bool m_previousWasReport = false, m_currentIsReport = false;
    bool m_outside = false;               // the program lost the activation since the last one
    bool m_returnedFromOutside = false;   // ... and the current activation ended that
};

ActivationTracker *tracker() {
    static QPointer<ActivationTracker> instance;
    if (!instance) {
        instance = new ActivationTracker(qApp);
        qApp->installEventFilter(instance);
    }
    return instance;
}

} // namespace

// --- Services -------------------------------------------------------------------------------

TSetupForm::Services TSetupForm::Services::defaults() {
    Services s;
    s.programDir = [] { return tavrel::programDir(); };
    s.hasHtmlHandler = [] { return tavrel::hasHtmlHandler(); };
    s.openUrl = [](const QString &url) { tavrel::openUrl(url.toStdString()); };
    s.showInformation = [](QWidget *parent, const QString &text) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), text, QMessageBox::Ok, parent);
        box.exec();
    };
    s.writeDesktopLauncher = [] { tavrel::writeDesktopLauncher(tavrel::executablePath()); };
    s.scrFileExists = [](const std::string &path) { return tavrel::scrFileExists(path); };
    s.installScreenSaver = [](const std::string &path) {
        if (!tavrel::installScreenSaver(path))
            services().showInformation(QApplication::activeWindow(), QString::fromLatin1(tavrel::NoScreenSaverDaemonMessage));
    };
    s.quitProgram = [] { QCoreApplication::quit(); };
    return s;
}

TSetupForm::Services &TSetupForm::services() {
    static Services s = Services::defaults();
    return s;
}

// --- The form -------------------------------------------------------------------------------

TSetupForm::TSetupForm(QWidget *parent) : QDialog(parent) {
    SetupForm = this;
    tracker();
    setWindowTitle(QStringLiteral("Setup"));
    // Dialog border: fixed size, a close box and nothing else.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(578, 269);
    setFont(designFont("MS Sans Serif", 11));
    setBackground(this, White);
    setTextColor(this, Black);
    buildControls();

    // Centred on the whole screen (integer division, as the layout does everywhere).
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        move(g.left() + (g.width() - width()) / 2, g.top() + (g.height() - height()) / 2);
    }
}

TSetupForm::~TSetupForm() {
    if (SetupForm == this)
        SetupForm = nullptr;
}

void TSetupForm::buildControls() {
    const QFont arial = designFont("Arial", 11);

    Label4 = new QLabel(this);
    // Designed at -8,120 with 577 x 153: only its part inside the dialog is
    // given, since a child reaching past the window's left edge kept the
    // window from painting the strip right of the band on X11.
    Label4->setGeometry(QRect(-8, 120, 577, 153) & QRect(0, 0, 578, 269));
    setBackground(Label4, Green);

    Label3 = new QLabel(this);
    Label3->setGeometry(152, 8, 121, 28);
    Label3->setFont(arial);
    Label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label3->setText(QStringLiteral("Tavrel Works 2026\nVersion %1").arg(QLatin1String(tavrel::ProgramVersion)));
    // The two lines stay centred in the design box; a wider font widens it.
    Label3->resize(std::max(Label3->width(), Label3->sizeHint().width()), Label3->height());

    Image2 = new TPicture(this);
    Image2->setGeometry(32, 12, 96, 120);
    Image2->setPicture(artPicture(QStringLiteral("setup.px")));
    Image2->setTransparentFromBottomLeft();

    Label1 = new QLabel(QStringLiteral("Delay - How often the tapestry is moved in 1000ths of a sec"), this);
    Label1->setGeometry(10, 139, 291, 14);
    Label1->setFont(arial);
    autoSize(Label1);

    Label2 = new QLabel(QStringLiteral("by how many pixels"), this);
    Label2->setGeometry(370, 139, 97, 14);
    Label2->setFont(arial);
    autoSize(Label2);

    // Kept on the form, never shown.
    Label5 = new QLabel(QStringLiteral("Tavrel Works"), this);
    Label5->setGeometry(128, 99, 84, 11);
    Label5->setFont(designFont("MS Serif", 11));
    setTextColor(Label5, Green);
    autoSize(Label5);
    Label5->hide();

    // Whether the desktop can open web pages is asked once, as the link labels are
    // made (it starts a helper program); both labels use the answer for good.
    m_linksLive = services().hasHtmlHandler();
    mdURLLabel1 = new TClickLabel(QString::fromLatin1(WebAddress), this);
    mdURLLabel1->setGeometry(168, 35, 102, 13);
    setUpLinkLabel(mdURLLabel1, QStringLiteral("http://") + QLatin1String(WebAddress));
    autoSize(mdURLLabel1);

    mdURLLabel2 = new TClickLabel(
        QStringLiteral("If you have any problems, suggestions or praise please contact - click this line"), this);
    mdURLLabel2->setGeometry(8, 252, 365, 13);
    setBackground(mdURLLabel2, Yellow);
    setUpLinkLabel(mdURLLabel2, QStringLiteral("mailto:") + QLatin1String(MailAddress));
    autoSize(mdURLLabel2);

    Label6 = new TClickLabel(QStringLiteral("  Click to add a desktop shortcut  "), this);
    Label6->setGeometry(35, 214, 159, 13);
    setBackground(Label6, Yellow);
    autoSize(Label6);
    connect(Label6, &TClickLabel::clicked, this, [this] { Label6Click(); });

    Label7 = new TClickLabel(QStringLiteral("  Click to install as current screensaver  "), this);
    Label7->setGeometry(35, 232, 187, 13);
    setBackground(Label7, Black);
    setTextColor(Label7, Yellow);
    autoSize(Label7);
    connect(Label7, &TClickLabel::clicked, this, [this] { Label7Click(); });

    Edit1 = new QLineEdit(QStringLiteral("50"), this);
    Edit1->setGeometry(305, 137, 60, 21);
    Edit2 = new QLineEdit(QStringLiteral("1"), this);
    Edit2->setGeometry(467, 137, 97, 21);
    // Any text, any length: nothing is checked before it is saved.
    Edit1->setMaxLength(std::numeric_limits<int>::max());
    Edit2->setMaxLength(std::numeric_limits<int>::max());

    Cancel = new TBitBtn(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"), this);
    Cancel->setGeometry(479, 224, 75, 25);
    connect(Cancel, &QPushButton::clicked, this, [this] { CancelClick(); });

    BitBtn1 = new TBitBtn(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setGeometry(393, 224, 75, 25);
    BitBtn1->setDefault(true);   // Enter, unless another push button has the focus
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    // Caption on the left of the box, on the green band.
    const auto checkBox = [this, &arial](const char *text, int x, int y, int w, int h, bool ticked) {
        auto *box = new QCheckBox(QString::fromLatin1(text), this);
        box->setGeometry(x, y, w, h);
        box->setLayoutDirection(Qt::RightToLeft);
        box->setFont(arial);
        box->setChecked(ticked);
        setBackground(box, Green);
        setTextColor(box, Black);
        // The style paints check boxes with the button colour: green too.
        QPalette pal = box->palette();
        pal.setColor(QPalette::Button, Green);
        box->setPalette(pal);
        // The stand-in font and the style's indicator need a little more room
        // than the design width: grow to the left, so the box stays in place.
        if (const int need = box->sizeHint().width(); need > w)
            box->setGeometry(std::max(0, x + w - need), y, std::min(need, x + w), h);
        return box;
    };
    topic = checkBox("Or check this box to jump from text topic to text topic after the delay as set above", 33, 160,
                     410, 17, false);
    resume = checkBox("Resume from last position", 297, 180, 146, 17, true);
    resume->setToolTip(
        QStringLiteral("If this box is checked the Veredidu will resume from where it was when it was last displayed"));
    fixed = checkBox("Fixed size/screen width", 311, 200, 132, 17, false);
    fixed->setFont(font());
    fixed->setToolTip(
        QStringLiteral("The display normally is of a fixed size. Check this box to fit screen resolution"));
    latin = checkBox("Display Literal Latin", 34, 179, 124, 17, false);
    english = checkBox("Display Literal English", 34, 195, 124, 17, false);

    QWidget::setTabOrder(Cancel, Edit1);
    QWidget::setTabOrder(Edit1, Edit2);
    QWidget::setTabOrder(Edit2, BitBtn1);
    QWidget::setTabOrder(BitBtn1, topic);
    QWidget::setTabOrder(topic, resume);
    QWidget::setTabOrder(resume, fixed);
    QWidget::setTabOrder(fixed, latin);
    QWidget::setTabOrder(latin, english);
    // The first activation gives the focus to the first control in tab order.
    Cancel->setFocus();
}

void TSetupForm::setUpLinkLabel(TClickLabel *label, const QString &url) {
    const bool live = m_linksLive;
    if (live) {
        // The link style: the default 8-pt font, blue and underlined; the same on hover.
        QFont f = designFont("MS Sans Serif", 11);
        f.setUnderline(true);
        label->setFont(f);
        setTextColor(label, LinkBlue);
        label->setCursor(Qt::PointingHandCursor);
    }
    connect(label, &TClickLabel::clicked, this, [this, live, url] {
        if (live)
            ErrorReport::guarded([url] { services().openUrl(url); });
    });
}

bool TSetupForm::isLinkLive(const TClickLabel *label) const {
    return m_linksLive && (label == mdURLLabel1 || label == mdURLLabel2);
}

std::string TSetupForm::settingsDir() const { return services().programDir(); }

// --- Handlers -------------------------------------------------------------------------------

DialogSettings TSetupForm::controlValues() const {
    DialogSettings values;
    values.speed = Edit1->text().toStdString();
    values.pixels = Edit2->text().toStdString();
    values.topic = topic->isChecked();
    values.resume = resume->isChecked();
    values.fixed = fixed->isChecked();
    values.latin = latin->isChecked();
    values.english = english->isChecked();
    return values;
}

void TSetupForm::FormActivate() {
    DialogSettings values = controlValues();
    // Leaves every value as it is when the file is absent.
    readDialogSettings(settingsDir(), values);
    Edit1->setText(fromStd(values.speed));
    Edit2->setText(fromStd(values.pixels));
    topic->setChecked(values.topic);
    resume->setChecked(values.resume);
    fixed->setChecked(values.fixed);
    latin->setChecked(values.latin);
    english->setChecked(values.english);
}

void TSetupForm::BitBtn1Click() {
    // A failed write or a bad number for the saver stops here; the dialog stays open.
    ErrorReport::guarded([this] {
        writeDialogSettings(settingsDir(), controlValues());
        bool applied = true;
        if (BitBtn1->Tag == 1)
            emit settingsSaved(&applied);
        // This dialog, whichever dialog is the newest.
        if (applied)
            close();
    });
}

void TSetupForm::CancelClick() { close(); }

void TSetupForm::reject() { close(); }

void TSetupForm::Label6Click() {
    // The only sign that the click was taken; it stays white.
    setBackground(Label6, White);
    ErrorReport::guarded([] { services().writeDesktopLauncher(); });
}

void TSetupForm::Label7Click() {
    const std::string path = settingsDir() + "Tavrel.scr";
    if (services().scrFileExists(path))
        ErrorReport::guarded([&path] { services().installScreenSaver(path); });
    else
        services().showInformation(this, QStringLiteral("Screensaver file Tavrel.scr not found"));
}

// --- Window events --------------------------------------------------------------------------

bool TSetupForm::event(QEvent *e) {
    if (e->type() == QEvent::WindowActivate && tracker()->countsFor(this))
        ErrorReport::guarded([this] { FormActivate(); });
    return QDialog::event(e);
}

void TSetupForm::closeEvent(QCloseEvent *e) {
    // QDialog's own close handling would come back through reject().
    e->accept();
    if (BitBtn1->Tag == 1) {
        // Over the saver: only hidden; the saver takes the activation back and
        // runs its activation step.
        setAttribute(Qt::WA_QuitOnClose, false);
        emit closingOverSaver();
    } else {
        // The program's main window: closing it ends the program.
        services().quitProgram();
    }
}

} // namespace tavrel
