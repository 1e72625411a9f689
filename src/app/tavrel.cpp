// Start-up, in named steps: the arguments, the instance guard, the preload,
// then either the settings dialog or the saver window, with its host window
// found and watched, shown full screen or embedded. The X11 details live in
// the platform layer.
#include "core/errors.h"
#include "core/mode.h"
#include "core/positionstore.h"
#include "core/startupplan.h"
#include "core/uitexts.h"
#include "platform/idleinhibit.h"
#include "platform/lockwatch.h"
#include "platform/instanceguard.h"
#include "platform/jpegloader.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/sectionpreload.h"
#include "platform/waylandsession.h"
#include "platform/x11watch.h"
#include "platform/x11window.h"
#include "ui/bkg.h"
#include "ui/errorreport.h"
#include "ui/setup.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QWindow>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <unistd.h>

using namespace tavrel;

namespace {

// --- Signals ------------------------------------------------------------------------------

int g_signalPipe[2] = {-1, -1};

void onTerminate(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

// SIGTERM (how a screen-saver daemon stops its display modes), SIGINT and
// SIGHUP (the terminal or session going away) close the window properly, so
// the position is kept.
void closeOnTerminate(QWidget *window) {
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char buf[16];
        while (::read(g_signalPipe[0], buf, sizeof buf) > 0) {
        }
        window->close();
    });
    struct sigaction sa {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &sa, nullptr);
}

// The display connection lost (the X server gone, or the client killed by
// another one) ends the program inside Qt, through exit(): the saver of the
// run still writes its position on the way out.
TSaverForm *g_saverAtExit = nullptr;

// Qt's Wayland platform ends the program with _exit() when the compositor's
// connection breaks, which runs no atexit handler; its last word before that
// is a warning that starts "The Wayland connection", at which the position is
// kept instead. Any other message goes on to the handler there was before.
QtMessageHandler g_previousMessageHandler = nullptr;

void keepPositionAtWaylandLoss(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type == QtWarningMsg && message.startsWith(u"The Wayland connection") && g_saverAtExit) {
        // Qt's reading thread and the main thread may both find the break:
        // the second waits here until the first has written the file.
        static std::once_flag kept;
        std::call_once(kept, [] { g_saverAtExit->keepPositionAtExit(); });
    }
    if (g_previousMessageHandler)
        g_previousMessageHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

void keepPositionOnExit(TSaverForm *form) {
    g_saverAtExit = form;
    static const bool registered = [] {
        std::atexit([] {
            if (g_saverAtExit)
                g_saverAtExit->keepPositionAtExit();
        });
        if (QGuiApplication::platformName() == u"wayland")
            g_previousMessageHandler = qInstallMessageHandler(keepPositionAtWaylandLoss);
        return true;
    }();
    (void)registered;
}

// --- Pieces of the application ------------------------------------------------------------

// A window that lives inside another program's window takes no input.
class InputBlocker final : public QObject {
public:
    using QObject::QObject;
protected:
    bool eventFilter(QObject *, QEvent *e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::Wheel: case QEvent::ShortcutOverride:
            return true;
        default:
            return false;
        }
    }
};

[[noreturn]] void applicationError(const QString &message) {
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(uitext::StartupErrorTitle), message + QLatin1Char('.'),
                    QMessageBox::Ok);
    box.exec();
    std::exit(1);
}

// The icon in the sizes window managers show at normal scale. Every window
// hands all of its sizes to the X server when it is created, so larger
// pictures (a 256-pixel icon is 256 kB of window property) would only slow
// each start; tavrel.png beside the program serves the launcher.
QIcon applicationIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64})
        icon.addPixmap(artPicture(QStringLiteral("icon-%1.px").arg(size)));
    return icon;
}

void substituteFonts() {
    // The window names the classic desktop fonts; these free ones stand in.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Book Antiqua"),
                               {QStringLiteral("P052"), QStringLiteral("TeX Gyre Pagella"), QStringLiteral("DejaVu Serif")});
    QFont::insertSubstitutions(QStringLiteral("MS Serif"), {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
}

// --- Steps --------------------------------------------------------------------------------

// 1. The arguments.
CommandLine readArguments(int argc, char **argv) {
    return parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
}

// 2. One instance at a time, where the plan says so. Null: another instance
// runs, and this one ends.
std::unique_ptr<InstanceGuard> takeInstanceGuard(const StartupPlan &plan, bool &refused) {
    refused = false;
    if (!plan.singleInstance)
        return nullptr;
    auto guard = std::make_unique<InstanceGuard>("Tavrel");
    refused = guard->alreadyRunning();
    return guard;
}

bool displayGiven() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
}

// 3. The preload. Sections are decoded ahead on a worker thread and handed
// over at the switch, which then costs no decode. RGB32 is the screen's own
// format: drawing it needs no conversion on each frame. In run mode the first
// section decodes while Qt starts and the window is built, on this one worker
// thread: a second decode thread would compete with the starting user
// interface for the cores (on two cores it slows both down). The screen is
// not known yet: the first section opens with the tiles of a view this wide
// at its start, which covers the panel on screens up to about 2000 pixels
// wide (a wider one decodes the rest when it paints); only the tiles that
// view shows, since the decode shares the machine with the starting window
// (on two cores every column decoded before the first frame delays it), and
// the lookahead follows on the first tick. Nor is the screen's
// pixel ratio: Qt's own scale factor in the environment tells the ratio where
// it is set, and a screen that turns out otherwise loads its own pictures at
// the start, as it would without the preload.
constexpr int StartupViewWidth = 2048;
double expectedPixelRatio() {
    const char *factor = std::getenv("QT_SCALE_FACTOR");
    if (!factor || !*factor)
        return 1;
    char *end = nullptr;
    const double ratio = std::strtod(factor, &end);
    return end && *end == 0 && ratio > 0 ? ratio : 1;
}
std::unique_ptr<SectionPreloader> startPreload(const StartupPlan &plan) {
    auto preloader = std::make_unique<SectionPreloader>([](const std::string &path, SectionView view) {
        return openSection(path, view);
    });
    if (plan.window == StartWindow::FullScreen || plan.window == StartWindow::DaemonWindow) {
        const int scale = sectionScaleIn(programDir(), Section::A, expectedPixelRatio());
        preloader->prefetch(programDir() + sectionFileName(Section::A, scale),
                            SectionView{0, StartupViewWidth / scale, scale, /*lookahead*/ false});
    }
    return preloader;
}

int runSettingsDialog(QApplication &app) {
    auto *dialog = new TSetupForm(nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return app.exec();
}

// 4. The host window: the preview's (/p), the one the screen-saver daemon
// gives, or none for the full-screen saver. Asked on Qt's own connection.
struct HostWindow {
    std::uint32_t id = 0;   // 0: full screen, no host
    QSize size;
};

// The host, or the exit code with which start-up ends.
std::optional<HostWindow> findHostWindow(const CommandLine &cl, const StartupPlan &plan, int &exitCode) {
    HostWindow host;
    if (plan.window == StartWindow::FullScreen)
        return host;
    if (plan.window == StartWindow::DaemonWindow) {
        // Started by the screen-saver daemon: its window, or the root window.
        std::optional<std::uint32_t> id;
        if (cl.hostWindowArg) {
            id = parseWindowId(*cl.hostWindowArg);
            if (!id) {
                std::fprintf(stderr, "Tavrel: '%s' is not a window id.\n", cl.hostWindowArg->c_str());
                exitCode = 2;
                return std::nullopt;
            }
        } else if (const char *env = std::getenv("XSCREENSAVER_WINDOW"); env && *env) {
            id = parseWindowId(env);
            if (!id) {
                std::fprintf(stderr, "Tavrel: XSCREENSAVER_WINDOW='%s' is not a window id.\n", env);
                exitCode = 2;
                return std::nullopt;
            }
        } else {
            id = x11RootWindow(qtX11Connection());
        }
        host.id = *id;
    } else {
        if (!plan.startupError.empty())
            applicationError(QString::fromStdString(plan.startupError));
        host.id = *plan.previewHost;
    }
    xcb_connection_t *connection = qtX11Connection();
    if (!connection) {
        std::fprintf(stderr, "Tavrel: drawing into another window needs an X11 display.\n");
        exitCode = 3;
        return std::nullopt;
    }
    // Qt takes any number as a foreign window; ask the server for real.
    const auto size = x11WindowSize(connection, host.id);
    if (!size) {
        std::fprintf(stderr, "Tavrel: window %u does not exist; nothing to draw into.\n", host.id);
        exitCode = 3;
        return std::nullopt;
    }
    host.size = QSize(size->width, size->height);
    return host;
}

// 5. The saver window, its signal handling and its preloads.
TSaverForm *createSaverWindow(const CommandLine &cl, const StartupPlan &plan, const HostWindow &host,
                              SectionPreloader *preloader) {
    SaverOptions options;
    options.mode = cl.mode;
    options.programDir = programDir();
    if (plan.keepsPosition)
        options.positionStorePath = positionStorePath();
    options.loadSection = [preloader](const std::string &path, SectionView view) {
        return preloader->take(path, view);
    };
    options.hostWindow = host.id;
    options.hostSize = host.size;
    options.hosted = cl.hosted;
    options.takesInput = plan.takesInput;
    options.errors = plan.errors;
    if (cl.hosted)
        options.screenSize = host.size;
    if (plan.errors == ErrorOutlet::StandardError) {
        ErrorReport::setSink([](const QString &message) {
            std::fprintf(stderr, "Tavrel: %s\n", message.toLocal8Bit().constData());
        });
    }
    if (!plan.takesInput)
        qApp->installEventFilter(new InputBlocker(qApp));

    auto *form = new TSaverForm(options);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    closeOnTerminate(form);
    keepPositionOnExit(form);
    // After each tick: the section the scroll is heading for, when it is near.
    QObject::connect(form, &TSaverForm::ticked, form, [form, preloader](int position) {
        const bool forward = form->controller().settings().TopicJump || form->controller().settings().ScrollStep >= 0;
        if (const auto next = sectionToPrefetch(position, form->Image1->Tag, forward))
            preloader->prefetch(form->sectionPath(*next), form->sectionView(*next, position, forward));
    });
    return form;
}

// The saver ends when its own window, or the window it draws into, is
// destroyed by another program: the close action runs and the program ends.
std::unique_ptr<X11WindowWatch> watchWindows(TSaverForm *form, const HostWindow &host, bool followHostSize) {
    auto watch = std::make_unique<X11WindowWatch>(
        qtX11Connection(), static_cast<std::uint32_t>(form->winId()), host.id,
        X11WindowWatch::Handlers{
            [form] {
                form->closeAction();
                QCoreApplication::exit(0);
            },
            [form, followHostSize](int width, int height) {
                if (followHostSize && (width != form->width() || height != form->height()))
                    form->hostResized(QSize(width, height));
            }});
    watch->start();
    return watch;
}

void showEmbedded(TSaverForm *form, const HostWindow &host, bool hosted) {
    form->setWindowFlag(Qt::FramelessWindowHint, true);
    form->winId();
    form->windowHandle()->setParent(QWindow::fromWinId(host.id));
    form->setGeometry(0, 0, host.size.width(), host.size.height());
    form->setFocusPolicy(Qt::NoFocus);
    form->show();
    if (hosted) {
        // Nothing activates a window inside the daemon's: load the picture and scroll at once.
        form->scrollAtOnce();
    }
}

void showFullScreen(TSaverForm *form) {
    form->winId();
    x11SkipTaskbar(qtX11Connection(), static_cast<std::uint32_t>(form->winId()));
    form->showFullScreenWhereItLands();
    form->raise();
    // A screen saver takes the keyboard itself, even where no window manager runs.
    form->activateWindow();
    form->ScrollBar1->setFocus(Qt::ActiveWindowFocusReason);
}

// Qt's Wayland platform asks its OpenGL buffer support whether it may draw
// frames of its own around windows, and so loads the EGL and Mesa libraries
// (some 50 MB resident, most of it the LLVM of Mesa's software renderer) into
// a program that draws only into shared memory. Where the compositor draws
// window frames itself, Qt asks it to and never draws its own: there its own
// are switched off, and nothing is loaded. Only for the full-screen saver.
bool leaveWindowFramesToCompositor(const StartupPlan &plan) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (plan.window != StartWindow::FullScreen || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
        (!platform.isEmpty() && !platform.startsWith("wayland")) ||
        qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION") || !compositorDrawsWindowFrames(500))
        return false;
    qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
    return true;
}

int run(int argc, char **argv) {
    const CommandLine cl = readArguments(argc, argv);
    const StartupPlan plan = planStartup(cl);

    bool refused = false;
    const auto guard = takeInstanceGuard(plan, refused);
    if (refused)
        return 0;

    if (!displayGiven()) {
        std::fprintf(stderr, "Tavrel: no display to show the window on (DISPLAY is not set).\n");
        return 2;
    }
    // On a Wayland session (Xwayland's DISPLAY beside WAYLAND_DISPLAY) a window
    // given by its X11 id is reached through Qt's X11 platform.
    const bool x11Host = plan.window == StartWindow::Preview || plan.window == StartWindow::DaemonWindow;
    if (x11Host && std::getenv("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    const auto preloader = startPreload(plan);
    const bool framesOff = leaveWindowFramesToCompositor(plan);

    // Qt's own event loop rather than GLib's: the saver wakes on every tick
    // for hours, and GLib's loop asks every source on each of them (its
    // prepare, poll and check passes). Nothing here uses GLib's sources. The
    // variable is read when the application is made, and taken away at once,
    // so the programs the saver starts never see it.
    const bool dispatcherChosen = qEnvironmentVariableIsSet("QT_NO_GLIB");
    if (!dispatcherChosen)
        qputenv("QT_NO_GLIB", "1");
    QApplication app(argc, argv);
    if (!dispatcherChosen)
        qunsetenv("QT_NO_GLIB");
    // The application title ("Tavrel.") is the error report's caption; it is
    // not Qt's display name, which Qt would append to every window's title.
    QApplication::setApplicationName(QStringLiteral("Tavrel"));
    QApplication::setWindowIcon(applicationIcon());
    substituteFonts();

    if (plan.window == StartWindow::SettingsDialog)
        return runSettingsDialog(app);

    int exitCode = 0;
    const std::optional<HostWindow> host = findHostWindow(cl, plan, exitCode);
    if (!host)
        return exitCode;

    std::unique_ptr<TSaverForm> form(createSaverWindow(cl, plan, *host, preloader.get()));
    if (host->id != 0)
        showEmbedded(form.get(), *host, plan.scrollsAtOnce);
    else {
        // A person is watching: the desktop neither blanks nor locks while the window is shown.
        if (plan.keepsDesktopAwake) {
            form->winId();   // its QWindow, whose Wayland surface carries the inhibition there
            new IdleInhibitor(form.get(), form->windowHandle());
        }
        showFullScreen(form.get());
        // Started on idle: nothing scrolls unseen under the desktop's lock.
        if (plan.endsWhenDesktopLocks) {
            TSaverForm *saver = form.get();
            new LockWatch(saver, [saver] { saver->desktopLocked(); });
        }
    }
    if (framesOff)
        qunsetenv("QT_WAYLAND_DISABLE_WINDOWDECORATION");   // read at the first window; the programs the saver starts never see it
    auto watch = watchWindows(form.get(), *host, plan.window == StartWindow::DaemonWindow);

    // A window already destroyed when the watch began (a host that went while
    // the picture loaded): its close action has run, and the exit it asked for
    // came before any event loop, which would wait for ever.
    const int rc = watch->gone() ? 0 : app.exec();
    keepPositionOnExit(nullptr);
    watch.reset();
    form.reset();   // its destructor runs the close action unless a close already did
    return rc;
}

} // namespace

int main(int argc, char **argv) {
    keepLargeBlocksMapped();
    // Nothing that start-up throws leaves the program unexplained.
    try {
        return run(argc, argv);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Tavrel: %s.\n", e.what());
        return 1;
    }
}
