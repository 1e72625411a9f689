#include "ui/bkg.h"

#include "core/autoscroll.h"
#include "core/errors.h"
#include "core/inttext.h"
#include "core/positionstore.h"
#include "core/texts.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/x11window.h"
#include "core/uitexts.h"
#include "ui/errorreport.h"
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

// Image1's Tag mirrors the section flag after every step of the model, also
// when a load failed half-way.
struct MirrorSectionFlag {
    TPanoramaView *image;
    const SectionModel &model;
    ~MirrorSectionFlag() { image->Tag = model.SectionFlag(); }
};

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
    m_layout = designLayout();
    buildControls();

    Timer2 = new SaverTimer(this);
    Timer2->setInterval(settings.interval);   // the interval before any file is read
    connect(Timer2, &SaverTimer::timeout, this, [this] { ErrorReport::guarded([this] { Timer2Timer(); }); });
    Timer3 = new SaverTimer(this);
    Timer3->setInterval(ResumeDelayMs);
    connect(Timer3, &SaverTimer::timeout, this, [this] { ErrorReport::guarded([this] { Timer3Timer(); }); });
    Timer3->setEnabled(m_state.resumeTimer());   // counts from the window's creation

    // Activation runs again when the focus comes back from a settings dialog.
    // The window's activation arrives before this signal, so at that moment
    // the flag still tells where the focus came from.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *w) {
        if (w)
            m_focusWasInSetup = m_setupDialog && m_setupDialog->windowHandle() == w;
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

    ErrorReport::guarded([this] { FormCreate(); });
    m_createdPass = false;
}

TSaverForm::~TSaverForm() {
    // The host destroying the window: the close action, unless a close has run.
    closeAction();
    removeCovers();
}

void TSaverForm::buildControls() {
    const SaverLayout &l = m_layout;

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
    m_captions = Captions{Label2->text().toStdString(), Label5->text().toStdString(), Label6->text().toStdString()};

    ScrollBar1 = new TScrollBar(Panel1);
    place(ScrollBar1, l.ScrollBar1);
    ScrollBar1->setRange(ScrollMin, ScrollMax);
    ScrollBar1->setSingleStep(ScrollLineStep);
    ScrollBar1->setPageStep(ScrollPageStep);
    ScrollBar1->setCursor(cursorOver(SaverControl::ScrollBar));
    connect(ScrollBar1, &QScrollBar::actionTriggered, this,
            [this](int) { ErrorReport::guarded([this] { ScrollBar1Scroll(); }); });
    connect(ScrollBar1, &TScrollBar::endScroll, this, [this] { ErrorReport::guarded([this] { ScrollBar1Scroll(); }); });
    // Assignments from code reach the handler directly (setPosition); only user
    // actions arrive through the signal, and an error there is reported here.
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int) {
        if (!m_inAssignment)
            ErrorReport::guarded([this] { ScrollBar1Change(); });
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
    Memo1 = new TMemo(Panel3);
    place(Memo1, d::Memo1.place);
    Memo1->setFont(designFont(d::Memo1.font));
    {
        QPalette pal = Memo1->palette();
        pal.setColor(QPalette::Base, designColor(d::Memo1.background));
        pal.setColor(QPalette::Text, designColor(d::Memo1.text));
        Memo1->setPalette(pal);
    }
    connect(Memo1, &TMemo::clicked, this, [this] { controlClicked(SaverControl::NotesText); });
    Button1 = new QPushButton(QString::fromUtf8(uitext::SettingsButton), Panel3);
    place(Button1, l.Button1);
    Button1->setFont(designFont(d::Button1.font));
    Button1->raise();
    connect(Button1, &QPushButton::clicked, this, [this] { controlClicked(SaverControl::SettingsButton); });
    Panel3->hide();

    // Keyboard order: in the frame the scroll bar first, so it takes the focus.
    QWidget::setTabOrder(ScrollBar1, BitBtn1);
    QWidget::setTabOrder(BitBtn1, BitBtn2);
    QWidget::setTabOrder(BitBtn2, Memo1);
    QWidget::setTabOrder(Memo1, Button1);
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
// A Wayland compositor places every window itself; on X11 the program places its own.
WindowPlacer windowPlacer() {
    return QGuiApplication::platformName().startsWith(u"wayland") ? WindowPlacer::ByCompositor
                                                                  : WindowPlacer::ByProgram;
}
} // namespace

MonitorPlan TSaverForm::monitorPlan(const QList<QScreen *> &screens) const {
    const QWindow *window = windowHandle();
    std::vector<Monitor> monitors;
    for (QScreen *screen : screens) {
        const QRect g = screen->geometry();
        monitors.push_back(Monitor{Rect{g.x(), g.y(), g.width(), g.height()},
                                   screen == QGuiApplication::primaryScreen(),
                                   window && window->screen() == screen});
    }
    return planMonitors(monitors, m_options.mode, m_options.hosted, windowPlacer());
}

void TSaverForm::choosePanelMonitor() {
    const QList<QScreen *> screens = QGuiApplication::screens();
    const MonitorPlan plan = monitorPlan(screens);
    m_panelScreen = plan.panel ? screens[static_cast<qsizetype>(*plan.panel)] : nullptr;
    if (m_panelScreen && !windowHandle())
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
        applyLayout(layoutFor(m_layout, r.width(), r.height(), settings.FitScreenWidth, false));
    }
    if (m_coversOn)
        placeCovers(screens, plan);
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
        cover->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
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
        x11SkipTaskbar(qtX11Connection(), static_cast<std::uint32_t>(cover->winId()));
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

void TSaverForm::FormCreate() {
    // 1. Full screen, borderless, on the panel's monitor (the preview and
    // hosted windows are placed by start-up).
    const QSize screen = screenSize();
    if (m_options.hostWindow == 0) {
        setWindowFlag(Qt::FramelessWindowHint, true);
        QRect r(QPoint(0, 0), screen);
        if (followsMonitors() && m_panelScreen)
            r = m_panelScreen->geometry();
        m_panelRect = r;
        setGeometry(r);
    }
    // 2. and 3.
    NextTopicPosition = 0;
    ProgramDir = m_options.programDir;
    // 4. The settings; a conversion error ends the pass here.
    const std::uint32_t before = settings.interval;
    try {
        readSaverSettings(settingsDirFor(ProgramDir), settings);
    } catch (...) {
        if (settings.interval != before)
            Timer2->setInterval(settings.interval);
        throw;
    }
    Timer2->setInterval(settings.interval);
    // 5. The layout.
    applyLayout(layoutFor(m_layout, screen.width(), screen.height(), settings.FitScreenWidth, m_createdPass));
}

void TSaverForm::hostResized(QSize size) {
    m_options.hostSize = size;
    if (m_options.hosted)
        m_options.screenSize = size;
    resize(size);
    ErrorReport::guarded([this] { FormCreate(); });
}

void TSaverForm::applyLayout(const SaverLayout &l) {
    m_layout = l;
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
    place(Memo1, notesTextRect(l.Panel3));
    Button1->raise();
}

void TSaverForm::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The background fills the window in every mode.
    TileImage1->setGeometry(rect());
}

void TSaverForm::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_restored)
        return;
    // The restore may load a section and place it as the switch across the
    // split does, which is not where the activation puts it. Where an
    // activation follows, the picture is shown from that activation on: the
    // first frame shows the frame with no picture yet, never another stretch.
    if (m_options.mode == ModeRun && !m_options.hosted)
        Image1->hide();
    restorePositionStore();
    m_restored = true;
    m_state.positionRestored();
    FormShow();
    if (followsMonitors() && windowHandle()) {
        // The compositor may put the window on another monitor than asked:
        // the panel follows it there.
        connect(windowHandle(), &QWindow::screenChanged, this, &TSaverForm::monitorsChanged, Qt::UniqueConnection);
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
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_activatedOnce)
                    activate();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void TSaverForm::controlClicked(SaverControl control) {
    switch (saverClickAction(control)) {
    case SaverClick::Close: BitBtn1Click(); break;
    case SaverClick::PictureClick: ErrorReport::guarded([this] { Panel1Click(); }); break;
    case SaverClick::OpenNotes: BitBtn2Click(); break;
    case SaverClick::CloseNotes: Memo1Click(); break;
    case SaverClick::ToggleLink: Label6Click(); break;
    case SaverClick::OpenSettings: Button1Click(); break;
    case SaverClick::None: break;
    }
}

void TSaverForm::activate() {
    m_activatedOnce = true;
    if (!ScrollBar1->hasFocus() && !QApplication::focusWidget())
        ScrollBar1->setFocus(Qt::ActiveWindowFocusReason);
    ErrorReport::guarded([this] { FormActivate(); });
}

void TSaverForm::FormShow() {
    if (m_options.mode != ModePreview || m_options.hostWindow == 0)
        return;
    // The still picture over the whole host.
    Image4->setPicture(artPicture(QStringLiteral("preview.px")));
    Image4->setTransparentFromBottomLeft();
    Image4->setGeometry(0, 0, m_options.hostSize.width(), m_options.hostSize.height());
    Image4->show();
    Image4->raise();
    Panel1->raise();
}

void TSaverForm::FormActivate() {
    if (m_options.mode == ModeRun)
        setCursor(cursorOver(SaverControl::Background));
    MirrorSectionFlag mirror{Image1, m_sections};
    struct ShowPicture {   // also when the activation failed: the state it left stays
        TPanoramaView *image;
        ~ShowPicture() { image->show(); }
    } showPicture{Image1};
    m_sections.activate(settings.ResumeFromLast, ProgramDir);
}

bool TSaverForm::event(QEvent *e) {
    if (e->type() == QEvent::WindowActivate && m_options.mode == ModeRun && !m_options.hosted) {
        // The first activation, unless the first frame did it, and each return from a settings dialog.
        const bool fromSetup = m_focusWasInSetup;
        m_focusWasInSetup = false;
        if (!m_activatedOnce || fromSetup)
            activate();
    }
    return QWidget::event(e);
}

// --- Position store -------------------------------------------------------------------------

void TSaverForm::restorePositionStore() {
    if (m_options.positionStorePath.empty())
        return;
    // Errors here, a failed section load among them, are ignored; the state they leave stays.
    try {
        PositionStore store(m_options.positionStorePath);
        const int restored = store.restorePosition(ScrollBar1->value());
        setPosition(restored);
    } catch (const std::exception &) {
    }
}

void TSaverForm::savePositionStore() {
    if (m_options.positionStorePath.empty())
        return;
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
    PositionStore store(m_options.positionStorePath);
    store.save(p, false, ScrollBar1->value());
}

void TSaverForm::closeAction() {
    // 1. PositionStore, by the first close once the window has restored it.
    if (m_state.closeWritesPosition())
        ErrorReport::guarded([this] { savePositionStore(); });
    // 2. The cursor visible again; no grab left behind.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
}

void TSaverForm::keepPositionAtExit() {
    // Only where no close has written it already (the same rule as the close).
    if (!m_state.closeWritesPosition())
        return;
    try {
        savePositionStore();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Tavrel: %s.\n", e.what());
    }
}

void TSaverForm::closeEvent(QCloseEvent *event) {
    closeAction();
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

void TSaverForm::BitBtn1Click() {
    close();
}

void TSaverForm::keyPressEvent(QKeyEvent *event) {
    // FormKeyDown: only keys pressed while the window itself holds the focus;
    // keys a control leaves unused (a letter on the scroll bar) do nothing.
    QWidget *focus = focusWidget();
    if (!m_state.keyPressed(m_options.hosted || m_options.mode == ModePreview, !focus || focus == this))
        return;
    event->accept();
    showLinkLine();
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    close();
}

// --- Sections -------------------------------------------------------------------------------

int TSaverForm::position() const { return ScrollBar1->value(); }

void TSaverForm::setPosition(int value) {
    // The scroll bar's assignment: clamp, then the change handler before returning.
    const int clamped = std::clamp(value, ScrollMin, ScrollMax);
    if (clamped == ScrollBar1->value())
        return;
    m_inAssignment++;
    struct Leave { int &n; ~Leave() { --n; } } leave{m_inAssignment};
    ScrollBar1->setValue(clamped);
    ScrollBar1Change();
}

void TSaverForm::ScrollBar1Change() {
    MirrorSectionFlag mirror{Image1, m_sections};
    m_sections.positionChanged();
}

void TSaverForm::setPositionLabel(int value) { Label4->setText(QString::number(value)); }

void TSaverForm::setImageLeft(int left) { Image1->setLeft(left); }

int TSaverForm::sectionScale(Section section) const {
    return sectionScaleIn(ProgramDir, section, devicePixelRatio());
}

std::string TSaverForm::sectionPath(Section section) const {
    return ProgramDir + sectionFileName(section, sectionScale(section));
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
    const SectionView view = sectionView(section, position(), true);
    if (m_options.loadSection)
        Image1->setSection(m_options.loadSection(path, view));
    else
        Image1->setSection(SectionTiles::fromImage(m_options.loadPicture(path), view.scale));
}

void TSaverForm::showMissingFile(const std::string &caption) {
    Label3->setText(fromStd(caption));
    Label3->show();
}

// --- Auto-scroll and captions -------------------------------------------------------------------

CaptionTexts TSaverForm::captionTexts() const {
    return CaptionTexts{texts::commentary(), texts::latin(), texts::english()};
}

Captions TSaverForm::currentCaptions() const {
    return m_captions;
}

void TSaverForm::setCaptions(const Captions &c) {
    // Only what changed is touched, so only that is repainted.
    if (c.Label2 != m_captions.Label2)
        Label2->setText(fromStd(c.Label2));
    if (c.Label5 != m_captions.Label5)
        Label5->setText(fromStd(c.Label5));
    if (c.Label6 != m_captions.Label6)
        Label6->setText(fromStd(c.Label6));
    m_captions = c;
}

void TSaverForm::Timer2Timer() {
    Captions c = currentCaptions();
    const TickSettings tick{settings.TopicJump, settings.ScrollStep, settings.ShowLatin, settings.ShowEnglish};
    autoScrollTick(*this, tick, captionTexts(), c, NextTopicPosition);
    setCaptions(c);
    emit ticked(ScrollBar1->value());
}

// The timers and the picture's cursor as the handler state decides them.
void TSaverForm::showState() {
    Timer2->setEnabled(m_state.autoScroll());
    Timer3->setEnabled(m_state.resumeTimer());
    Image1->setPictureCursor(cursorShape(saverCursor(SaverControl::Picture, m_state.pictureCursor())));
}

void TSaverForm::Timer3Timer() {
    m_state.resumeTimerFired();
    showState();
}

void TSaverForm::Panel1Click() {
    m_state.pictureClicked();
    showState();
}

void TSaverForm::scrollAtOnce() {
    m_state.scrollAtOnce();
    showState();
}

void TSaverForm::ScrollBar1Scroll() {
    m_state.userScrolled();
    showState();
    Captions c = currentCaptions();
    scrollCaptionUpdate(ScrollBar1->value(), settings.ShowLatin, settings.ShowEnglish, captionTexts(), c);
    setCaptions(c);
}

// --- Notes panel ----------------------------------------------------------------------------------

void TSaverForm::fillNotes() {
    // Filled when first opened: laying the text out is the costliest part of
    // building the window, and most runs never open the notes.
    if (!Memo1->document()->isEmpty())
        return;
    QStringList lines;
    for (const std::string &line : texts::notes()) {
        if (const auto split = flushRightWord(line))
            lines << fromStd(split->first) + QLatin1Char('\t') + fromStd(split->second);
        else
            lines << fromStd(line);
    }
    Memo1->setLines(lines);
}

void TSaverForm::BitBtn2Click() {
    fillNotes();
    Panel3->show();
    Panel3->raise();
    m_state.notesOpened();
    showState();
    setCursor(cursorOver(SaverControl::Background));
}

void TSaverForm::Memo1Click() {
    const bool focusInside = Panel3->isAncestorOf(QApplication::focusWidget());
    Panel3->hide();
    m_state.notesClicked();
    showState();
    // A hidden control's focus goes to the window itself, so the next key closes it.
    if (focusInside || !QApplication::focusWidget())
        setFocus(Qt::OtherFocusReason);
}

TSetupForm *TSaverForm::setupDialog() const { return m_setupDialog; }

void TSaverForm::Button1Click() {
    // One dialog at a time: a second click brings the open one forward.
    if (!m_setupDialog) {
        // Owned by the saver and transient for it: the window manager keeps it
        // above the saver, and it goes when it closes or when the saver goes.
        auto *dialog = new TSetupForm(this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAttribute(Qt::WA_QuitOnClose, false);
        dialog->BitBtn1->Tag = 1;
        connect(dialog, &TSetupForm::settingsSaved, this,
                [this](bool *applied) { *applied = ErrorReport::guarded([this] { FormCreate(); }); });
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

void TSaverForm::showLinkLine() {
    // Measured only now: measuring it at start-up would load its font, which
    // nothing else on the window uses, before the first frame.
    if (m_state.linkShown())
        Label7->adjustSize();
    Label7->setVisible(m_state.linkShown());
}

void TSaverForm::Label6Click() {
    m_state.englishClicked();
    showLinkLine();
    if (m_state.linkShown()) {
        // Over the frame, under the notes panel.
        Label7->raise();
        if (Panel3->isVisible())
            Panel3->raise();
    }
}

} // namespace tavrel
