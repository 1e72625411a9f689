#include "ui/setup.h"

#include "core/controlhit.h"
#include "core/design.h"
#include "core/saverinstall.h"
#include "core/settings.h"
#include "core/uitexts.h"
#include "core/version.h"
#include "platform/desktopidle.h"
#include "platform/paths.h"
#include "platform/screensaverinstall.h"
#include "platform/shortcut.h"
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
#include <optional>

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

    // Where the activation `w` has just received came from; nothing when `w`
    // is not the program's active window.
    std::optional<ActivationFrom> sourceFor(const QWidget *w) const {
        if (QApplication::activeWindow() != w)
            return std::nullopt;
        if (m_current != w)
            return ActivationFrom::Program;   // an activation the filter did not see: take it
        if (m_previousWasReport)
            return ActivationFrom::ErrorReport;
        if (m_returnedFromOutside && m_previous == w)
            return ActivationFrom::OtherProgram;
        return ActivationFrom::Program;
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
    s.shortcutFacts = [] { return tavrel::shortcutFacts(); };
    s.writeShortcut = [](const ShortcutPlan &plan) { tavrel::writeShortcut(plan); };
    s.scrFileExists = [](const std::string &path) { return tavrel::scrFileExists(path); };
    s.installScreenSaver = [](const std::string &path) { return tavrel::installScreenSaver(path); };
    s.desktopBlankDelay = [] { return tavrel::desktopBlankDelay(); };
    s.quitProgram = [] { QCoreApplication::quit(); };
    return s;
}

TSetupForm::Services &TSetupForm::services() {
    static Services s = Services::defaults();
    return s;
}

// --- What the controller sees -----------------------------------------------------------------

class TSetupForm::View final : public SetupView {
public:
    explicit View(TSetupForm &form) : m_form(form) {}
    void showValues(const DialogSettings &values) override { m_form.showValues(values); }
    void showDesktopDelay(const std::string &text) override { m_form.showDesktopDelay(text); }
    void showLinksLive(bool live) override { m_form.showLinksLive(live); }
    void markShortcutClicked() override { setBackground(m_form.Label6, designColor(d::Label6Clicked)); }
    void showInformation(const std::string &text) override {
        services().showInformation(&m_form, fromStd(text));
    }
    void showError(const std::string &message) override { ErrorReport::report(fromStd(message)); }
    void close() override { m_form.close(); }

private:
    TSetupForm &m_form;
};

class TSetupForm::Desktop final : public SetupServices {
public:
    explicit Desktop(TSetupForm &form) : m_form(form) {}
    std::string settingsFolder() override { return tavrel::settingsDirFor(services().programDir()); }
    std::string programFolder() override { return services().programDir(); }
    bool webPagesOpen() override { return services().hasHtmlHandler(); }
    void openUrl(const std::string &url) override { services().openUrl(fromStd(url)); }
    bool isFile(const std::string &path) override { return services().scrFileExists(path); }
    InstallOutcome installScreenSaver(const std::string &scrPath) override {
        return services().installScreenSaver(scrPath);
    }
    ShortcutFacts shortcutFacts() override { return services().shortcutFacts(); }
    void writeShortcut(const ShortcutPlan &plan) override { services().writeShortcut(plan); }
    std::optional<int> desktopBlankDelay() override { return services().desktopBlankDelay(); }
    bool applyToSaver() override {
        bool applied = true;
        emit m_form.settingsSaved(&applied);
        return applied;
    }

private:
    TSetupForm &m_form;
};

// --- The form -------------------------------------------------------------------------------

TSetupForm::TSetupForm(QWidget *parent)
    : QDialog(parent), m_view(std::make_unique<View>(*this)), m_desktop(std::make_unique<Desktop>(*this)),
      m_controller(std::make_unique<SetupController>(*m_view, *m_desktop)) {
    SetupForm = this;
    tracker();
    setWindowTitle(QString::fromUtf8(uitext::SetupTitle));
    // Dialog border: fixed size, a close box and nothing else.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(d::Form.place.width, d::Form.place.height);
    setFont(designFont(d::Form.font));
    setColors(this, d::Form);
    buildControls();
    m_controller->opened();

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

    mdURLLabel1 = new TClickLabel(QString::fromUtf8(uitext::WebAddress), this);
    setUpLinkLabel(mdURLLabel1, d::mdURLLabel1, SetupLabel::WebLink);
    mdURLLabel2 = new TClickLabel(QString::fromUtf8(uitext::ContactLine), this);
    setUpLinkLabel(mdURLLabel2, d::mdURLLabel2, SetupLabel::MailLink);

    Label6 = new TClickLabel(QString::fromUtf8(uitext::ShortcutLine), this);
    label(Label6, d::Label6);
    autoSize(Label6);
    connect(Label6, &TClickLabel::clicked, this, [this] { m_controller->labelClicked(SetupLabel::Shortcut); });

    Label7 = new TClickLabel(QString::fromUtf8(uitext::InstallLine), this);
    label(Label7, d::Label7);
    autoSize(Label7);
    connect(Label7, &TClickLabel::clicked, this, [this] { m_controller->labelClicked(SetupLabel::Install); });

    // The values shown come from the controller, the design values first.
    const auto edit = [this](const design::Control &c, SetupField field) {
        auto *e = new QLineEdit(this);
        e->setGeometry(designRect(c.place));
        connect(e, &QLineEdit::textChanged, this,
                [this, field](const QString &text) { m_controller->textChanged(field, text.toStdString()); });
        return e;
    };
    Edit1 = edit(d::Edit1, SetupField::Edit1);
    Edit2 = edit(d::Edit2, SetupField::Edit2);
    Edit3 = edit(d::Edit3, SetupField::Edit3);

    Label8 = label(new QLabel(QString::fromUtf8(uitext::IdleLabel), this), d::Label8);
    autoSize(Label8);
    Label9 = label(new QLabel(QString::fromUtf8(uitext::IdleUnit), this), d::Label9);
    autoSize(Label9);
    Label10 = label(new QLabel(this), d::Label10);
    Label10->setWordWrap(true);
    Label10->setAlignment(Qt::AlignLeft | Qt::AlignTop);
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
    const auto checkBox = [this](const char *text, const design::Control &c, SetupField field) {
        auto *box = new QCheckBox(QString::fromLatin1(text), this);
        box->setGeometry(designRect(c.place));
        box->setLayoutDirection(Qt::RightToLeft);
        box->setFont(designFont(c.font));
        connect(box, &QCheckBox::toggled, this, [this, field](bool ticked) { m_controller->boxChanged(field, ticked); });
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
    topic = checkBox(uitext::TopicBox, d::topic, SetupField::topic);
    resume = checkBox(uitext::ResumeBox, d::resume, SetupField::resume);
    resume->setToolTip(QString::fromUtf8(uitext::ResumeHint));
    fixed = checkBox(uitext::FixedBox, d::fixed, SetupField::fixed);
    fixed->setToolTip(QString::fromUtf8(uitext::FixedHint));
    latin = checkBox(uitext::LatinBox, d::latin, SetupField::latin);
    english = checkBox(uitext::EnglishBox, d::english, SetupField::english);

    QWidget::setTabOrder(Cancel, Edit1);
    QWidget::setTabOrder(Edit1, Edit2);
    QWidget::setTabOrder(Edit2, Edit3);
    QWidget::setTabOrder(Edit3, BitBtn1);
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
    autoSize(label);
    connect(label, &TClickLabel::clicked, this, [this, which] { m_controller->labelClicked(which); });
}

void TSetupForm::showLinksLive(bool live) {
    if (!live)
        return;   // the plain style they were made with
    for (auto [label, which] : {std::pair{mdURLLabel1, SetupLabel::WebLink}, std::pair{mdURLLabel2, SetupLabel::MailLink}}) {
        // The link style: the same on hover.
        label->setFont(designFont(d::LinkFont));
        setTextColor(label, designColor(d::LinkText));
        if (m_controller->handCursorOver(which))
            label->setCursor(Qt::PointingHandCursor);
        autoSize(label);
    }
}

void TSetupForm::showValues(const DialogSettings &values) {
    Edit1->setText(fromStd(values.speed));
    Edit2->setText(fromStd(values.pixels));
    Edit3->setText(fromStd(values.idleMinutes));
    topic->setChecked(values.topic);
    resume->setChecked(values.resume);
    fixed->setChecked(values.fixed);
    latin->setChecked(values.latin);
    english->setChecked(values.english);
}

void TSetupForm::showDesktopDelay(const std::string &text) { Label10->setText(fromStd(text)); }

bool TSetupForm::isLinkLive(const TClickLabel *label) const {
    return m_controller->linksLive() && (label == mdURLLabel1 || label == mdURLLabel2);
}

// --- Handlers -------------------------------------------------------------------------------

void TSetupForm::FormActivate() { m_controller->activated(ActivationFrom::Program); }

void TSetupForm::BitBtn1Click() {
    m_controller->setOverSaver(BitBtn1->Tag == 1);
    m_controller->okPressed();
}

void TSetupForm::CancelClick() { m_controller->cancelPressed(); }

void TSetupForm::reject() { m_controller->cancelPressed(); }

void TSetupForm::Label6Click() { m_controller->shortcutClicked(); }

void TSetupForm::Label7Click() { m_controller->installClicked(); }

// --- Window events --------------------------------------------------------------------------

bool TSetupForm::event(QEvent *e) {
    if (e->type() == QEvent::WindowActivate) {
        if (const std::optional<ActivationFrom> from = tracker()->sourceFor(this))
            m_controller->activated(*from);
    }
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
