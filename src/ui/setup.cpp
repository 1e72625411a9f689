#include "ui/setup.h"

#include "core/controlhit.h"
#include "core/design.h"
#include "core/saverinstall.h"
#include "core/settings.h"
#include "core/uitexts.h"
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

namespace {

namespace d = design::setup;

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

// A control's design colours; a text colour or background of none is left as it is.
void setColors(QWidget *w, const design::Control &c) {
    if (!c.text.none)
        setTextColor(w, designColor(c.text));
    if (!c.background.none)
        setBackground(w, designColor(c.background));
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
        QMessageBox box(QMessageBox::Information, QString::fromUtf8(uitext::InformationTitle), text, QMessageBox::Ok, parent);
        box.exec();
    };
    s.writeDesktopLauncher = [] { tavrel::writeDesktopLauncher(tavrel::executablePath()); };
    s.scrFileExists = [](const std::string &path) { return tavrel::scrFileExists(path); };
    s.installScreenSaver = [](const std::string &path) { return tavrel::installScreenSaver(path); };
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
    setWindowTitle(QString::fromUtf8(uitext::SetupTitle));
    // Dialog border: fixed size, a close box and nothing else.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(d::Form.place.width, d::Form.place.height);
    setFont(designFont(d::Form.font));
    setColors(this, d::Form);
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
    const auto label = [this](QLabel *l, const design::Control &c) {
        l->setGeometry(designRect(c.place));
        l->setFont(designFont(c.font));
        setColors(l, c);
        return l;
    };

    Label4 = new QLabel(this);
    // Designed reaching past the dialog's left and bottom edges: only its part
    // inside the dialog is given, since a child reaching past the window's left
    // edge kept the window from painting the strip right of the band on X11.
    Label4->setGeometry(designRect(design::clipToParent(d::Label4.place, d::Form.place.width, d::Form.place.height)));
    setColors(Label4, d::Label4);

    Label3 = label(new QLabel(this), d::Label3);
    Label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label3->setText(QString::fromUtf8(uitext::VersionPrefix) + QLatin1String(tavrel::ProgramVersion));
    // The two lines stay centred in the design box; a wider font widens it.
    Label3->setGeometry(designRect(design::widenToFit(d::Label3.place, Label3->sizeHint().width())));

    Image2 = new TPicture(this);
    Image2->setGeometry(designRect(d::Image2.place));
    Image2->setPicture(artPicture(QStringLiteral("setup.px")));
    Image2->setTransparentFromBottomLeft();

    Label1 = label(new QLabel(QString::fromUtf8(uitext::DelayLabel), this), d::Label1);
    autoSize(Label1);

    Label2 = label(new QLabel(QString::fromUtf8(uitext::PixelsLabel), this), d::Label2);
    autoSize(Label2);

    // Kept on the form, never shown.
    Label5 = label(new QLabel(QString::fromUtf8(uitext::MakerName), this), d::Label5);
    autoSize(Label5);
    Label5->hide();

    // Whether the desktop can open web pages is asked once, as the link labels are
    // made (it starts a helper program); both labels use the answer for good.
    m_linksLive = services().hasHtmlHandler();
    mdURLLabel1 = new TClickLabel(QString::fromUtf8(uitext::WebAddress), this);
    setUpLinkLabel(mdURLLabel1, d::mdURLLabel1, SetupLabel::WebLink);
    mdURLLabel2 = new TClickLabel(QString::fromUtf8(uitext::ContactLine), this);
    setUpLinkLabel(mdURLLabel2, d::mdURLLabel2, SetupLabel::MailLink);

    Label6 = new TClickLabel(QString::fromUtf8(uitext::ShortcutLine), this);
    label(Label6, d::Label6);
    autoSize(Label6);
    connect(Label6, &TClickLabel::clicked, this, [this] { labelClicked(SetupLabel::Shortcut); });

    Label7 = new TClickLabel(QString::fromUtf8(uitext::InstallLine), this);
    label(Label7, d::Label7);
    autoSize(Label7);
    connect(Label7, &TClickLabel::clicked, this, [this] { labelClicked(SetupLabel::Install); });

    // The design values are those the dialog shows without a settings file.
    const DialogSettings designValues;
    Edit1 = new QLineEdit(fromStd(designValues.speed), this);
    Edit1->setGeometry(designRect(d::Edit1.place));
    Edit2 = new QLineEdit(fromStd(designValues.pixels), this);
    Edit2->setGeometry(designRect(d::Edit2.place));
    // Any text, any length: nothing is checked before it is saved.
    Edit1->setMaxLength(std::numeric_limits<int>::max());
    Edit2->setMaxLength(std::numeric_limits<int>::max());

    Cancel = new TBitBtn(style()->standardIcon(QStyle::SP_DialogCancelButton), QString::fromUtf8(uitext::CancelButton), this);
    Cancel->setGeometry(designRect(d::Cancel.place));
    connect(Cancel, &QPushButton::clicked, this, [this] { CancelClick(); });

    BitBtn1 = new TBitBtn(style()->standardIcon(QStyle::SP_DialogOkButton), QString::fromUtf8(uitext::OkButton), this);
    BitBtn1->setGeometry(designRect(d::BitBtn1.place));
    BitBtn1->setDefault(true);   // Enter, unless another push button has the focus
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    // Caption on the left of the box, on the green band.
    const auto checkBox = [this](const char *text, const design::Control &c, bool ticked) {
        auto *box = new QCheckBox(QString::fromLatin1(text), this);
        box->setGeometry(designRect(c.place));
        box->setLayoutDirection(Qt::RightToLeft);
        box->setFont(designFont(c.font));
        box->setChecked(ticked);
        setColors(box, c);
        // The style paints check boxes with the button colour: the band's too.
        QPalette pal = box->palette();
        pal.setColor(QPalette::Button, designColor(c.background));
        box->setPalette(pal);
        // The stand-in font and the style's indicator need a little more room
        // than the design width.
        box->setGeometry(designRect(design::growLeftToFit(c.place, box->sizeHint().width())));
        return box;
    };
    topic = checkBox(uitext::TopicBox, d::topic, designValues.topic);
    resume = checkBox(uitext::ResumeBox, d::resume, designValues.resume);
    resume->setToolTip(QString::fromUtf8(uitext::ResumeHint));
    fixed = checkBox(uitext::FixedBox, d::fixed, designValues.fixed);
    fixed->setToolTip(QString::fromUtf8(uitext::FixedHint));
    latin = checkBox(uitext::LatinBox, d::latin, designValues.latin);
    english = checkBox(uitext::EnglishBox, d::english, designValues.english);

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

void TSetupForm::setUpLinkLabel(TClickLabel *label, const design::Control &c, SetupLabel which) {
    label->setGeometry(designRect(c.place));
    setColors(label, c);
    if (m_linksLive) {
        // The link style: the same on hover.
        label->setFont(designFont(d::LinkFont));
        setTextColor(label, designColor(d::LinkText));
    }
    if (setupHandCursor(which, m_linksLive))
        label->setCursor(Qt::PointingHandCursor);
    autoSize(label);
    connect(label, &TClickLabel::clicked, this, [this, which] { labelClicked(which); });
}

void TSetupForm::labelClicked(SetupLabel which) {
    const SetupClickAction click = setupClickAction(which, m_linksLive);
    switch (click.action) {
    case SetupClick::OpenLink: {
        const QString url = QString::fromStdString(click.url);
        ErrorReport::guarded([url] { services().openUrl(url); });
        break;
    }
    case SetupClick::AddShortcut: Label6Click(); break;
    case SetupClick::Install: Label7Click(); break;
    case SetupClick::None: break;
    }
}

bool TSetupForm::isLinkLive(const TClickLabel *label) const {
    return m_linksLive && (label == mdURLLabel1 || label == mdURLLabel2);
}

std::string TSetupForm::settingsDir() const { return tavrel::settingsDirFor(services().programDir()); }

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
    // The only sign that the click was taken; it stays so.
    setBackground(Label6, designColor(d::Label6Clicked));
    ErrorReport::guarded([] { services().writeDesktopLauncher(); });
}

void TSetupForm::Label7Click() {
    const std::string path = installProgramPath(services().programDir());
    InstallStep step = installLabelStep(services().scrFileExists(path));
    if (step.action == InstallAction::Install) {
        step = InstallStep{};   // an error inside is reported where it is raised
        ErrorReport::guarded([&] { step = installLabelStep(true, services().installScreenSaver(path)); });
    }
    if (step.action == InstallAction::ShowInformation)
        services().showInformation(this, QString::fromStdString(step.text));
    else if (step.action == InstallAction::ReportError)
        ErrorReport::report(QString::fromStdString(step.text));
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
