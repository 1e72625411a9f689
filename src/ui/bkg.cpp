#include "ui/bkg.h"

#include "core/errors.h"
#include "core/inttext.h"
#include "core/texts.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/waylandplacement.h"
#include "core/uitexts.h"
#include "ui/errorreport.h"
#include "ui/exposurewatch.h"
#include "ui/setup.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <filesystem>

// The pictures are compiled in as a resource of a static library: naming it
// keeps the linker from dropping it. Outside any namespace, as the macro needs.
static void initArt() {
    static const bool done = [] {
        Q_INIT_RESOURCE(art);
        return true;
    }();
    (void)done;
}

namespace tavrel {

namespace {
namespace d = design::saver;

// Palettes rather than style sheets: a style sheet puts a slower style under
// the widget, which costs at start-up and on every repaint.
void setColors(QWidget *w, const design::Control &c) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, designColor(c.text));
    if (const QColor background = designColor(c.background); background.isValid()) {
        pal.setColor(QPalette::Window, background);
        w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
}

void place(QWidget *w, const Rect &r) { w->setGeometry(designRect(r)); }

Qt::CursorShape cursorOver(SaverControl control) { return cursorShape(saverCursor(control, PictureCursor::Forbidden)); }

QString fromStd(const std::string &s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
} // namespace

TSaverForm::TSaverForm(SaverOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)) {
    initArt();
    setWindowTitle(QString::fromUtf8(uitext::WindowTitle));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(cursorOver(SaverControl::Background));
    setFont(designFont(d::Window.font));
    // Keys reach the window's own handler only when no control has the focus.
    setFocusPolicy(Qt::NoFocus);
    buildControls();

    Timer2 = new SaverTimer(this);
    connect(Timer2, &SaverTimer::timeout, this, [this] { Timer2Timer(); });
    Timer3 = new SaverTimer(this);
    Timer3->setInterval(ResumeDelayMs);
    connect(Timer3, &SaverTimer::timeout, this, [this] { Timer3Timer(); });

    SaverControllerConfig config;
    config.mode = m_options.mode;
    config.takesInput = m_options.takesInput;
    config.errors = m_options.errors;
    config.programDir = m_options.programDir;
    config.settingsDir = settingsDirFor(m_options.programDir);
    config.positionStorePath = m_options.positionStorePath;
    static const CaptionTexts captionTexts{texts::commentary(), texts::latin(), texts::english()};
    m_controller.emplace(static_cast<SaverView &>(*this), std::move(config), captionTexts, texts::notes());
    m_exposure = new ExposureWatch(this, [this](bool seen) { m_controller->exposureChanged(seen); });

    // Activation runs again when the focus comes back from a settings dialog.
    // The window's activation arrives before this signal, so at that moment
    // the flag still tells where the focus came from.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *w) {
        if (w)
            m_focusWasInSetup = m_setupDialog && m_setupDialog->windowHandle() == w;
        // A Wayland compositor activates each new window, covers too, which
        // cannot refuse it: the saver takes its keyboard back.
        const bool cover = w && std::any_of(m_covers.begin(), m_covers.end(), [w](const Cover &c) {
                               return c.window && c.window->windowHandle() == w;
                           });
        if (cover)
            QMetaObject::invokeMethod(this, [this] { activateWindow(); }, Qt::QueuedConnection);
    });

    if (followsMonitors()) {
        choosePanelMonitor();
        auto changed = [this] { monitorsChanged(); };
        auto watchScreen = [this](QScreen *screen) {
            connect(screen, &QScreen::geometryChanged, this, &TSaverForm::monitorsChanged, Qt::UniqueConnection);
        };
        for (QScreen *screen : QGuiApplication::screens())
            watchScreen(screen);
        connect(qApp, &QGuiApplication::screenAdded, this, [watchScreen, changed](QScreen *screen) {
            watchScreen(screen);
            changed();
        });
        // At this signal the monitor is out of the list but its windows are
        // still on it: its cover goes now, before Qt moves it to another monitor.
        connect(qApp, &QGuiApplication::screenRemoved, this, changed);
        connect(qApp, &QGuiApplication::primaryScreenChanged, this, changed);
    }

    m_controller->created();
}

TSaverForm::~TSaverForm() {
    // The host destroying the window: the close action, unless a close has run.
    m_controller->closeAction();
    removeCovers();
    // Nothing may tell the controller, soon gone, of the window's exposure.
    delete m_exposure;
    // The controls outlive this body (QWidget deletes them), and the scroll
    // bar may still give itself a position kept from it as they go: nothing
    // of this form, its controller gone, may hear of it.
    ScrollBar1->disconnect(this);
}

void TSaverForm::buildControls() {
    const SaverLayout l = designLayout();

    TileImage1 = new TTileImage(this);
    TileImage1->setTile(artPicture(QStringLiteral("tile.px")));
    connect(TileImage1, &TTileImage::clicked, this, [this] { controlClicked(SaverControl::Background); });

    Image4 = new TPicture(this);
    place(Image4, d::Image4.place);
    Image4->hide();   // its picture is read when a preview shows it

    Label7 = new TClickLabel(QString::fromUtf8(uitext::LinkLine), this);
    place(Label7, d::Label7.place);
    Label7->setFont(designFont(d::Label7.font));
    setColors(Label7, d::Label7);
    Label7->hide();   // sized when shown (showLinkLine): its font is used nowhere else

    Panel1 = new TPanel(this);
    Panel1->setFrame(d::Panel1Frame);
    Panel1->setColor(designColor(d::Panel1.background));
    Panel1->setFont(designFont(d::Panel1.font));
    Panel1->setCursor(cursorOver(SaverControl::Frame));
    place(Panel1, l.Panel1);
    connect(Panel1, &TPanel::clicked, this, [this] { controlClicked(SaverControl::Frame); });

    Image3 = new TPicture(Panel1);
    Image3->setPicture(artPicture(QStringLiteral("strip.px")));
    // The strip covers every pixel it owns: repainting it needs no frame under it.
    Image3->setAttribute(Qt::WA_OpaquePaintEvent);
    place(Image3, l.Image3);

    auto caption = [this](const Rect &r, const design::Control &c, const QString &text) {
        auto *label = new TClickLabel(text, Panel1);
        place(label, r);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        setColors(label, c);
        return label;
    };
    Label2 = caption(l.Label2, d::Label2, QString::fromUtf8(uitext::FirstCommentary));
    Label2->setCursor(cursorOver(SaverControl::Commentary));
    Label4 = new TValueLabel(QString::fromUtf8(uitext::PositionLabel), Panel1);
    place(Label4, d::Label4.place);
    Label4->setFont(designFont(d::Label4.font));
    setColors(Label4, d::Label4);
    // Its top row lies under the caption strip's bottom row: the strip stays on top.
    Label4->stackUnder(Image3);
    Label5 = caption(l.Label5, d::Label5, QString::fromUtf8(uitext::FirstLatin));
    Label5->setFont(designFont(d::Label5.font));
    Label6 = caption(l.Label6, d::Label6, QString::fromUtf8(uitext::FirstEnglish));
    connect(Label6, &TClickLabel::clicked, this, [this] { controlClicked(SaverControl::English); });

    ScrollBar1 = new TScrollBar(Panel1);
    place(ScrollBar1, l.ScrollBar1);
    ScrollBar1->setRange(ScrollMin, ScrollMax);
    ScrollBar1->setSingleStep(ScrollLineStep);
    ScrollBar1->setPageStep(ScrollPageStep);
    ScrollBar1->setCursor(cursorOver(SaverControl::ScrollBar));
    // A user's action proposes a position (the slider's) before the bar
    // stores it; the end of an action proposes the stored one. Assignments
    // from the controller are not the user's (showPosition).
    connect(ScrollBar1, &QScrollBar::actionTriggered, this,
            [this](int) { m_controller->userScroll(ScrollBar1->sliderPosition()); });
    connect(ScrollBar1, &TScrollBar::endScroll, this, [this] { m_controller->userScroll(ScrollBar1->value()); });
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_showingPosition)
            m_controller->scrollBarMoved(value);
    });

    Panel2 = new TPanel(Panel1);
    Panel2->setFrame(d::Panel2Frame);
    Panel2->setColor(designColor(d::Panel2.background));
    place(Panel2, d::Panel2.place);
    Image2 = new TPicture(Panel2);
    place(Image2, d::Image2.place);
    Image2->setPicture(artPicture(QStringLiteral("title.px")));
    Image2->setCursor(cursorOver(SaverControl::Title));

    BitBtn2 = new TPictureButton(Panel1);
    place(BitBtn2, l.BitBtn2);
    BitBtn2->setPicture(artPicture(QStringLiteral("notes.px")));
    BitBtn2->setCursor(cursorOver(SaverControl::NotesButton));
    BitBtn2->setToolTip(QString::fromUtf8(uitext::NotesHint));
    connect(BitBtn2, &QAbstractButton::clicked, this, [this] { controlClicked(SaverControl::NotesButton); });

    BitBtn1 = new TPictureButton(Panel1);
    place(BitBtn1, l.BitBtn1);
    BitBtn1->setPicture(artPicture(QStringLiteral("close.px")));
    BitBtn1->setCursor(cursorOver(SaverControl::CloseButton));
    BitBtn1->setToolTip(QString::fromUtf8(uitext::CloseHint));
    connect(BitBtn1, &QAbstractButton::clicked, this, [this] { controlClicked(SaverControl::CloseButton); });

    Panel4 = new TPanel(Panel1);
    Panel4->setFrame(d::Panel4Frame);
    Panel4->setColor(designColor(d::Panel4.background));
    place(Panel4, l.Panel4);
    Image1 = new TPanoramaView(Panel4);
    Image1->setLeft(d::Image1.place.left);
    Image1->setPictureCursor(cursorOver(SaverControl::Picture));
    connect(Image1, &TPanoramaView::clicked, this, [this] { controlClicked(SaverControl::Picture); });
    Label3 = new TClickLabel(Panel4);
    place(Label3, d::Label3.place);
    Label3->setWordWrap(true);
    setColors(Label3, d::Label3);
    Label3->hide();

    Panel3 = new TPanel(this);
    Panel3->setFrame(d::Panel3Frame);
    Panel3->setColor(designColor(d::Panel3.background));
    place(Panel3, l.Panel3);
    m_notesTextRect = d::Memo1.place;
    Button1 = new QPushButton(QString::fromUtf8(uitext::SettingsButton), Panel3);
    place(Button1, l.Button1);
    Button1->setFont(designFont(d::Button1.font));
    Button1->raise();
    connect(Button1, &QPushButton::clicked, this, [this] { controlClicked(SaverControl::SettingsButton); });
    Panel3->hide();

    // Keyboard order: in the frame the scroll bar first, so it takes the focus.
    QWidget::setTabOrder(ScrollBar1, BitBtn1);
    QWidget::setTabOrder(BitBtn1, BitBtn2);
    QWidget::setTabOrder(BitBtn2, Button1);
}

TMemo *TSaverForm::makeNotesText() {
    if (Memo1)
        return Memo1;
    Memo1 = new TMemo(Panel3);
    place(Memo1, m_notesTextRect);
    Memo1->setFont(designFont(d::Memo1.font));
    {
        QPalette pal = Memo1->palette();
        pal.setColor(QPalette::Base, designColor(d::Memo1.background));
        pal.setColor(QPalette::Text, designColor(d::Memo1.text));
        Memo1->setPalette(pal);
    }
    connect(Memo1, &TMemo::clicked, this, [this] { controlClicked(SaverControl::NotesText); });
    Memo1->setLines(m_notes);
    Memo1->show();   // shows with its panel
    Button1->raise();
    // Keyboard order in the notes panel: the text, then the button.
    QWidget::setTabOrder(BitBtn2, Memo1);
    QWidget::setTabOrder(Memo1, Button1);
    return Memo1;
}

// --- Set-up, show, activation -------------------------------------------------------------

QSize TSaverForm::screenSize() const {
    if (m_options.screenSize)
        return *m_options.screenSize;
    if (m_panelScreen)
        return m_panelScreen->geometry().size();
    if (QScreen *s = QGuiApplication::primaryScreen())
        return s->geometry().size();
    return {1024, 768};
}

// --- Monitors -----------------------------------------------------------------------------

bool TSaverForm::followsMonitors() const {
    return m_options.hostWindow == 0 && !m_options.screenSize;
}

namespace {
// A Wayland compositor places every window itself, an X11 client's of its
// Xwayland too (sway puts each new one on the focused output); on an X server
// of its own the program places its windows.
WindowPlacer windowPlacer() {
    if (QGuiApplication::platformName().startsWith(u"wayland"))
        return WindowPlacer::ByCompositorChoice;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return WindowPlacer::ByCompositor;
    return WindowPlacer::ByProgram;
}
} // namespace

MonitorPlan TSaverForm::monitorPlan(const QList<QScreen *> &screens) const {
    const QWindow *window = windowHandle();
    std::vector<Monitor> monitors;
    for (QScreen *screen : screens) {
        const QRect g = screen->geometry();
        // Natively on Wayland the window's screen is Qt's guess until the
        // compositor has shown the window on an output.
        const bool holds = window && window->screen() == screen &&
                           (m_windowLanded || windowPlacer() != WindowPlacer::ByCompositorChoice);
        monitors.push_back(Monitor{Rect{g.x(), g.y(), g.width(), g.height()},
                                   screen == QGuiApplication::primaryScreen(), holds});
    }
    return planMonitors(monitors, m_options.mode, m_options.hosted, windowPlacer());
}

void TSaverForm::choosePanelMonitor() {
    const QList<QScreen *> screens = QGuiApplication::screens();
    const MonitorPlan plan = monitorPlan(screens);
    m_panelScreen = plan.panel ? screens[static_cast<qsizetype>(*plan.panel)] : nullptr;
    if (m_panelScreen && !windowHandle() && asksForPanelMonitor(windowPlacer()))
        setScreen(m_panelScreen);
}

void TSaverForm::monitorsChanged() {
    const QList<QScreen *> screens = QGuiApplication::screens();
    const MonitorPlan plan = monitorPlan(screens);
    QScreen *panel = plan.panel ? screens[static_cast<qsizetype>(*plan.panel)] : nullptr;
    if (panel && panel->geometry() != m_panelRect) {
        // The panel's monitor went, or changed size or place: the window
        // fills the monitor that has the panel now, laid out for it.
        m_panelScreen = panel;
        const QRect r = panel->geometry();
        m_panelRect = r;
        // Where the compositor places windows, it has put this one there and sizes it.
        if (windowPlacer() == WindowPlacer::ByProgram) {
            if (windowHandle() && windowHandle()->screen() != panel)
                windowHandle()->setScreen(panel);
            if (isFullScreen()) {
                // A window manager keeps a full-screen window where it is: out
                // of full screen, moved, and back.
                setWindowState(windowState() & ~Qt::WindowFullScreen);
                setGeometry(r);
                setWindowState(windowState() | Qt::WindowFullScreen);
            } else {
                setGeometry(r);
            }
        }
        m_controller->monitorChanged(ScreenSize{r.width(), r.height()});
    }
    if (m_coversOn)
        placeCovers(screens, plan);
}

void TSaverForm::windowLanded() {
    m_windowLanded = true;
    monitorsChanged();
}

void TSaverForm::showFullScreenWhereItLands() {
    showFullScreen();
    if (!followsMonitors() || asksForPanelMonitor(windowPlacer()))
        return;
    // The covers wait until the compositor says where the window is; where
    // that cannot be learned, Qt's screen for the window stands for it.
    QPointer<TSaverForm> self(this);
    if (!fullScreenWhereCompositorPuts(windowHandle()) ||
        !watchFirstOutput(windowHandle(), [self] {
            if (self)
                self->windowLanded();
        }))
        windowLanded();
}

void TSaverForm::placeCovers(const QList<QScreen *> &screens, const MonitorPlan &plan) {
    std::vector<QScreen *> wanted;
    for (const std::size_t i : plan.covers)
        wanted.push_back(screens[static_cast<qsizetype>(i)]);
    // Covers of monitors that went or now hold the panel go first.
    std::erase_if(m_covers, [&](Cover &c) {
        if (c.screen && c.window && std::find(wanted.begin(), wanted.end(), c.screen) != wanted.end())
            return false;
        delete c.window.data();
        return true;
    });
    for (QScreen *screen : wanted) {
        const QRect g = screen->geometry();
        auto it = std::find_if(m_covers.begin(), m_covers.end(), [screen](const Cover &c) { return c.screen == screen; });
        if (it != m_covers.end()) {
            if (it->window->geometry() != g)
                it->window->setGeometry(g);
            continue;
        }
        // The background alone, full screen on its monitor. It never takes the
        // focus, not even when shown: keys stay with the saver's scroll bar.
        auto *cover = new TTileImage(nullptr);
        // On X11 outside the window manager's care (override-redirect): it
        // lies where it is put, on its monitor, whatever output the window
        // manager would choose for a new window (sway puts each on the
        // focused one), and no window manager hands it the focus.
        cover->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                              Qt::X11BypassWindowManagerHint);
        cover->installEventFilter(this);
        cover->setAttribute(Qt::WA_ShowWithoutActivating);
        cover->setAttribute(Qt::WA_QuitOnClose, false);
        cover->setWindowTitle(windowTitle());
        cover->setTile(artPicture(QStringLiteral("tile.px")));
        cover->setCursor(cursorOver(SaverControl::Cover));
        // Queued: the close that may follow deletes the cover, which must
        // first return from its own mouse handler.
        connect(cover, &TTileImage::clicked, this, [this] { controlClicked(SaverControl::Cover); }, Qt::QueuedConnection);
        cover->setScreen(screen);
        cover->setGeometry(g);
        cover->winId();
        // Painted again once full screen: a Wayland compositor shows the new
        // state only with a new buffer, and Qt sends none for a configure that
        // leaves the size as it was.
        connect(cover->windowHandle(), &QWindow::windowStateChanged, cover, [cover] { cover->update(); });
        // Not showFullScreen(), which asks for the focus as well.
        cover->setWindowState(Qt::WindowFullScreen);
        cover->show();
        m_covers.push_back(Cover{screen, cover});
    }
}

void TSaverForm::removeCovers() {
    m_coversOn = false;
    for (Cover &c : m_covers)
        delete c.window.data();
    m_covers.clear();
}


// --- Set-up, show, activation -------------------------------------------------------------

ScreenSize TSaverForm::placeWindow() {
    // Full screen, borderless, on the panel's monitor (the preview and hosted
    // windows are placed by start-up).
    const QSize screen = screenSize();
    if (m_options.hostWindow == 0) {
        setWindowFlag(Qt::FramelessWindowHint, true);
        QRect r(QPoint(0, 0), screen);
        if (followsMonitors() && m_panelScreen)
            r = m_panelScreen->geometry();
        m_panelRect = r;
        setGeometry(r);
    }
    return ScreenSize{screen.width(), screen.height()};
}

void TSaverForm::FormCreate() { m_controller->settingsSaved(); }

void TSaverForm::hostResized(QSize size) {
    m_options.hostSize = size;
    if (m_options.hosted)
        m_options.screenSize = size;
    resize(size);
    m_controller->settingsSaved();
}

void TSaverForm::layOut(const SaverLayout &l) {
    place(Panel1, l.Panel1);
    place(Panel3, l.Panel3);
    place(Panel4, l.Panel4);
    place(ScrollBar1, l.ScrollBar1);
    place(Image3, l.Image3);
    place(Label2, l.Label2);
    place(Label5, l.Label5);
    place(Label6, l.Label6);
    place(BitBtn1, l.BitBtn1);
    place(BitBtn2, l.BitBtn2);
    place(Button1, l.Button1);
    m_notesTextRect = notesTextRect(l.Panel3);
    if (Memo1)
        place(Memo1, m_notesTextRect);
    Button1->raise();
}

void TSaverForm::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The background fills the window in every mode.
    TileImage1->setGeometry(rect());
}

void TSaverForm::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_exposure->attach();
    m_controller->shown();
    if (followsMonitors() && windowHandle() && !m_coversOn) {
        // The compositor may put the window on another monitor than asked:
        // the panel follows it there.
        connect(windowHandle(), &QWindow::screenChanged, this, &TSaverForm::windowLanded, Qt::UniqueConnection);
        m_coversOn = true;
        monitorsChanged();
    }
    if (m_options.mode == ModeRun && !m_options.hosted && windowHandle()) {
        // The window activates once its first frame is on the screen, whether
        // or not a window manager ever hands it the focus (some never do, for
        // a window that did not come from a click): the picture never waits
        // for one, and the frame is drawn while the picture is still decoding.
        // The filter watches the window only until that first exposure.
        windowHandle()->installEventFilter(this);
    }
}

bool TSaverForm::eventFilter(QObject *watched, QEvent *event) {
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched != this &&
        std::any_of(m_covers.begin(), m_covers.end(), [watched](const Cover &c) { return c.window == watched; })) {
        // A compositor that gives the focus to the window under the pointer
        // may give it to a cover: its keys go where the saver's would.
        QCoreApplication::sendEvent(focusWidget() ? static_cast<QObject *>(focusWidget()) : this, event);
        return true;
    }
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        // The window's pixels (8 MB at 1920 x 1080) resident before the first
        // paint fills them: one request instead of a page fault for each 4 kB.
        // Qt makes the buffer at this size when it paints; made here, the same.
        // Only the X11 backing store is known to hand out its image before the
        // first paint; Wayland's makes its buffer when a paint begins, and asking
        // it for the paint device earlier dereferences a buffer it has not got.
        if (QBackingStore *store = backingStore(); store && QGuiApplication::platformName() == u"xcb") {
            store->resize(size());
            auto *pixels = dynamic_cast<QImage *>(store->paintDevice());
            if (pixels && !pixels->isNull())
                makeResident(pixels->bits(), static_cast<std::size_t>(pixels->sizeInBytes()));
        }
        // Queued: the exposure paints and shows the frame first.
        QMetaObject::invokeMethod(this, [this] { m_controller->firstFrame(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void TSaverForm::controlClicked(SaverControl control) { m_controller->clicked(control); }

void TSaverForm::showPreviewPicture() {
    if (m_options.hostWindow == 0)
        return;
    // The still picture over the whole host.
    Image4->setPicture(artPicture(QStringLiteral("preview.px")));
    Image4->setTransparentFromBottomLeft();
    Image4->setGeometry(0, 0, m_options.hostSize.width(), m_options.hostSize.height());
    Image4->show();
    Image4->raise();
    Panel1->raise();
}

void TSaverForm::FormActivate() { m_controller->activate(); }

void TSaverForm::focusTo(FocusTarget target) {
    if (target == FocusTarget::Window) {
        QWidget::setFocus(Qt::OtherFocusReason);
        return;
    }
    // The window itself holding the focus does not count as a control holding it.
    const QWidget *focus = QApplication::focusWidget();
    if (!focus || focus == this)
        ScrollBar1->setFocus(Qt::ActiveWindowFocusReason);
}

void TSaverForm::showArrowCursor() { setCursor(cursorOver(SaverControl::Background)); }

void TSaverForm::showPicture(bool shown) { Image1->setVisible(shown); }

bool TSaverForm::event(QEvent *e) {
    if (e->type() == QEvent::WindowActivate) {
        // The window's activation arrives before the focus-window signal, so
        // at this moment the flag still tells where the focus came from.
        const bool fromSetup = m_focusWasInSetup;
        m_focusWasInSetup = false;
        if (fromSetup)
            m_controller->dialogClosed();
        else
            m_controller->windowActivated();
    }
    return QWidget::event(e);
}

// --- Position store and close ---------------------------------------------------------------

WindowPlacement TSaverForm::placement() const {
    WindowPlacement p;
    const QSize screen = screenSize();
    p.screenWidth = screen.width();
    p.screenHeight = screen.height();
    if (QScreen *s = m_panelScreen ? m_panelScreen.data() : QGuiApplication::primaryScreen())
        p.pixelsPerInch = qRound(s->logicalDotsPerInch());
    const QRect g = geometry();
    p.left = g.left();
    p.top = g.top();
    p.right = g.left() + g.width();
    p.bottom = g.top() + g.height();
    return p;
}

void TSaverForm::closeAction() { m_controller->closeAction(); }

void TSaverForm::keepPositionAtExit() { m_controller->keepPositionAtExit(); }

void TSaverForm::releaseMouse() {
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
}

void TSaverForm::report(const std::string &message, ErrorOutlet outlet) {
    if (outlet == ErrorOutlet::StandardError)
        std::fprintf(stderr, "Tavrel: %s.\n", message.c_str());
    else
        ErrorReport::report(fromStd(message));
}

void TSaverForm::closeEvent(QCloseEvent *event) {
    m_controller->closeAction();
    for (Cover &c : m_covers) {
        if (c.window)
            c.window->hide();
    }
    m_coversOn = false;
    event->accept();
    // exit, not quit: quit asks every top-level window first, and a preview's
    // host window may already be gone.
    QCoreApplication::exit(0);
}

void TSaverForm::closeWindow() { close(); }

void TSaverForm::BitBtn1Click() { controlClicked(SaverControl::CloseButton); }

void TSaverForm::desktopLocked() { m_controller->desktopLocked(); }

void TSaverForm::keyPressEvent(QKeyEvent *event) {
    // FormKeyDown: only keys pressed while the window itself holds the focus;
    // keys a control leaves unused (a letter on the scroll bar) do nothing.
    QWidget *focus = focusWidget();
    event->accept();
    m_controller->keyPressed(!focus || focus == this);
}

// --- Sections -------------------------------------------------------------------------------

void TSaverForm::showPosition(int value) {
    m_showingPosition = true;
    ScrollBar1->setShownValue(value);
    m_showingPosition = false;
}

void TSaverForm::setPositionLabel(int value) { Label4->setText(QString::number(value)); }

void TSaverForm::setImageLeft(int left) { Image1->setLeft(left); }

void TSaverForm::setSectionFlag(int flag) { Image1->Tag = flag; }

int TSaverForm::sectionScale(Section section) const {
    return sectionScaleIn(m_options.programDir, section, devicePixelRatio());
}

std::string TSaverForm::sectionPath(Section section) const {
    return m_options.programDir + sectionFileName(section, sectionScale(section));
}

bool TSaverForm::sectionFileExists(Section section) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(sectionPath(section), ec);
}

SectionView TSaverForm::sectionView(Section section, int position, bool forward) const {
    return {sectionViewLeft(section, position, forward), Panel4->width(), sectionScale(section)};
}

void TSaverForm::loadSection(Section section) {
    const std::string path = sectionPath(section);
    const SectionView view = sectionView(section, m_controller->scrollPosition(), true);
    if (m_options.loadSection)
        Image1->setSection(m_options.loadSection(path, view));
    else
        Image1->setSection(SectionTiles::fromImage(m_options.loadPicture(path), view.scale));
}

void TSaverForm::showMissingFile(const std::string &caption) {
    Label3->setText(fromStd(caption));
    Label3->show();
}

// --- Auto-scroll, timers, captions ------------------------------------------------------------

void TSaverForm::setCaption(CaptionLabel label, const std::string &text) {
    // Only the label that changed is touched, so only that is repainted.
    TClickLabel *target = label == CaptionLabel::Commentary ? Label2 : label == CaptionLabel::Latin ? Label5 : Label6;
    target->setText(fromStd(text));
}

void TSaverForm::Timer2Timer() {
    if (m_controller->tick())
        emit ticked(m_controller->scrollPosition());
}

void TSaverForm::Timer3Timer() { m_controller->resumeTimerFired(); }

void TSaverForm::setAutoScrollTimer(bool enabled, std::uint32_t intervalMs) {
    Timer2->setInterval(intervalMs);
    Timer2->setEnabled(enabled);
    if (!enabled)
        ScrollBar1->flushValue();   // the bar holds the position exactly while nothing moves it
}

void TSaverForm::setResumeTimer(bool enabled) { Timer3->setEnabled(enabled); }

void TSaverForm::setPictureCursor(CursorShape shape) { Image1->setPictureCursor(cursorShape(shape)); }

void TSaverForm::Panel1Click() { controlClicked(SaverControl::Picture); }

void TSaverForm::scrollAtOnce() { m_controller->startScrollingAtOnce(); }

// --- Notes panel ----------------------------------------------------------------------------------

void TSaverForm::setNotes(const std::vector<NotesLine> &lines) {
    QStringList text;
    for (const NotesLine &line : lines) {
        // The tab stop at the text's right edge sets the word flush right (TMemo).
        if (line.flushRight.empty())
            text << fromStd(line.text);
        else
            text << fromStd(line.text) + QLatin1Char('\t') + fromStd(line.flushRight);
    }
    m_notes = text;
    if (Memo1)
        Memo1->setLines(text);
}

void TSaverForm::showNotes(bool shown) {
    if (shown)
        makeNotesText();
    Panel3->setVisible(shown);
    if (shown)
        Panel3->raise();
}

void TSaverForm::BitBtn2Click() { controlClicked(SaverControl::NotesButton); }

void TSaverForm::Memo1Click() { controlClicked(SaverControl::NotesText); }

TSetupForm *TSaverForm::setupDialog() const { return m_setupDialog; }

void TSaverForm::Button1Click() { controlClicked(SaverControl::SettingsButton); }

void TSaverForm::openSettingsDialog() {
    // One dialog at a time: a second click brings the open one forward.
    if (!m_setupDialog) {
        // Owned by the saver and transient for it: the window manager keeps it
        // above the saver, and it goes when it closes or when the saver goes.
        auto *dialog = new TSetupForm(this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAttribute(Qt::WA_QuitOnClose, false);
        dialog->BitBtn1->Tag = 1;
        connect(dialog, &TSetupForm::settingsSaved, this,
                [this](bool *applied) { *applied = m_controller->settingsSaved(); });
        connect(dialog, &TSetupForm::closingOverSaver, this, [this] {
            activateWindow();
            raise();
        });
        m_setupDialog = dialog;
    }
    m_setupDialog->show();
    m_setupDialog->raise();
    m_setupDialog->activateWindow();
}

void TSaverForm::showLinkLine(bool shown) {
    // Measured only now: measuring it at start-up would load its font, which
    // nothing else on the window uses, before the first frame.
    if (shown)
        Label7->adjustSize();
    Label7->setVisible(shown);
    if (shown) {
        // Over the frame, under the notes panel.
        Label7->raise();
        if (Panel3->isVisible())
            Panel3->raise();
    }
}

void TSaverForm::Label6Click() { controlClicked(SaverControl::English); }

} // namespace tavrel
