// Start-up: decides the mode from the command line, refuses a second instance,
// and creates the one main window of the run.
#include "core/errors.h"
#include "core/inttext.h"
#include "core/mode.h"
#include "core/positionstore.h"
#include "platform/instanceguard.h"
#include "platform/jpegloader.h"
#include "platform/paths.h"
#include "platform/sectionpreload.h"
#include "platform/x11window.h"
#include "ui/bkg.h"
#include "ui/errorreport.h"
#include "ui/setup.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace tavrel;

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminate(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

// SIGTERM (how a screen-saver daemon stops its display modes) and SIGINT close
// the window properly, so the position is kept.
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
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

// The run-mode window asks the window manager for no taskbar entry.
void skipTaskbar(QWidget *window) {
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t *c = x11->connection();
    auto atom = [c](const char *name) {
        xcb_intern_atom_reply_t *r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(r);
        return a;
    };
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t skip[2] = {atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(c, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window->winId()), state, XCB_ATOM_ATOM,
                        32, 2, skip);
    xcb_flush(c);
}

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
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"), message + QLatin1Char('.'),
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

std::string positionStorePath() {
    const std::string dir = configDir();
    QDir().mkpath(QString::fromStdString(dir));
    const std::string exe = executablePath();
    const std::string name = exe.substr(exe.find_last_of('/') + 1);
    return dir + "/" + PositionStore::fileNameFor(name);
}

// Ends the program when the window it draws into is gone.
void watchHost(TSaverForm *form, std::uint32_t host, bool followSize) {
    auto *timer = new QTimer(form);
    QObject::connect(timer, &QTimer::timeout, form, [form, host, followSize] {
        const auto size = x11WindowSize(host);
        if (!size) {
            form->closeAction();
            QCoreApplication::exit(0);
            return;
        }
        if (followSize && (size->width != form->width() || size->height != form->height()))
            form->hostResized(QSize(size->width, size->height));
    });
    timer->start(500);
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const CommandLine cl = parseCommandLine(args);

    // 1. One instance at a time; the screen-saver daemon's copies (one per
    // monitor, one in its preview) run side by side and are exempt.
    std::unique_ptr<InstanceGuard> guard;
    if (!cl.hosted) {
        guard = std::make_unique<InstanceGuard>("Tavrel");
        if (guard->alreadyRunning())
            return 0;
    }

    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "Tavrel: no display to show the window on (DISPLAY is not set).\n");
        return 2;
    }
    // Sections are decoded ahead on a worker thread and handed over at the
    // switch, which then costs no decode. RGB32 is the screen's own format:
    // drawing it needs no conversion on each frame. In run mode the first
    // section decodes while Qt starts and the window is built, on this one
    // worker thread: a second decode thread would compete with the starting
    // user interface for the cores (on two cores it slows both down).
    // The screen is not known yet: the first section opens with the tiles of
    // a view this wide at its start, which covers the panel on screens up to
    // about 2000 pixels wide (a wider one decodes the rest when it paints).
    constexpr int StartupViewWidth = 2048;
    auto preloader = std::make_unique<SectionPreloader>([](const std::string &path, SectionView view) {
        return SectionTiles::open(path, view.scale, view.left, view.width);
    });
    if (cl.mode == ModeRun)
        preloader->prefetch(programDir() + "tavrela.jpg", SectionView{0, StartupViewWidth, 1});

    QApplication app(argc, argv);
    // 3. The application title.
    QApplication::setApplicationName(QStringLiteral("Tavrel"));
    QApplication::setApplicationDisplayName(QString::fromLatin1(ApplicationTitle));
    QApplication::setWindowIcon(applicationIcon());
    substituteFonts();

    // 4. The window of the mode.
    if (cl.mode == ModeConfigure || cl.mode == ModeConfigureNoArgs) {
        auto *dialog = new TSetupForm(nullptr);
        SetupForm = dialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
        return app.exec();
    }

    SaverOptions options;
    options.mode = cl.mode;
    options.programDir = programDir();
    options.positionStorePath = positionStorePath();
    options.loadSection = [p = preloader.get()](const std::string &path, SectionView view) {
        return p->take(path, view);
    };

    std::uint32_t host = 0;
    if (cl.hosted) {
        // Started by the screen-saver daemon: its window, or the root window.
        std::optional<std::uint32_t> id;
        if (cl.hostWindowArg) {
            id = parseWindowId(*cl.hostWindowArg);
            if (!id) {
                std::fprintf(stderr, "Tavrel: '%s' is not a window id.\n", cl.hostWindowArg->c_str());
                return 2;
            }
        } else if (const char *env = std::getenv("XSCREENSAVER_WINDOW"); env && *env) {
            id = parseWindowId(env);
            if (!id) {
                std::fprintf(stderr, "Tavrel: XSCREENSAVER_WINDOW='%s' is not a window id.\n", env);
                return 2;
            }
        } else {
            id = x11RootWindow();
        }
        host = *id;
    } else if (cl.mode == ModePreview) {
        // The host's id must be a number: otherwise the start-up itself fails.
        const std::string text = cl.previewArg.value_or("");
        try {
            host = static_cast<std::uint32_t>(StrToInt(text));
        } catch (const Error &e) {
            applicationError(QString::fromUtf8(e.what()));
        }
    }
    QSize hostSize;
    if (host != 0 || cl.mode == ModePreview || cl.hosted) {
        // Qt takes any number as a foreign window; ask the server for real.
        const auto size = x11WindowSize(host);
        if (!size) {
            std::fprintf(stderr, "Tavrel: window %u does not exist; nothing to draw into.\n", host);
            return 3;
        }
        hostSize = QSize(size->width, size->height);
    }

    QWindow *hostWindow = host ? QWindow::fromWinId(host) : nullptr;
    options.hostWindow = host;
    options.hostSize = hostSize;
    options.hosted = cl.hosted;
    if (cl.hosted)
        options.screenSize = hostSize;
    if (cl.hosted || cl.mode == ModePreview) {
        // Drawn inside another program's window: no boxes, no input.
        ErrorReport::setSink([](const QString &message) {
            std::fprintf(stderr, "Tavrel: %s\n", message.toLocal8Bit().constData());
        });
        app.installEventFilter(new InputBlocker(&app));
    }

    auto *form = new TSaverForm(options);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    closeOnTerminate(form);
    // After each tick: the section the scroll is heading for, when it is near.
    QObject::connect(form, &TSaverForm::ticked, form, [form, p = preloader.get()](int position) {
        const bool forward = form->settings.TopicJump || form->settings.ScrollStep >= 0;
        if (const auto next = sectionToPrefetch(position, form->Image1->Tag, forward))
            p->prefetch(form->sectionPath(*next), form->sectionView(*next, position, forward));
    });

    if (hostWindow) {
        form->setWindowFlag(Qt::FramelessWindowHint, true);
        form->winId();
        form->windowHandle()->setParent(hostWindow);
        form->setGeometry(0, 0, hostSize.width(), hostSize.height());
        form->setFocusPolicy(Qt::NoFocus);
        form->show();
        watchHost(form, host, cl.hosted);
        if (cl.hosted) {
            // Nothing activates a window inside the daemon's: load the picture and scroll at once.
            ErrorReport::guarded([form] { form->FormActivate(); });
            form->Timer3->setEnabled(false);
            form->Panel1Click();
        }
    } else {
        form->winId();
        skipTaskbar(form);
        form->showFullScreen();
        form->raise();
        // A screen saver takes the keyboard itself, even where no window manager runs.
        form->activateWindow();
        form->ScrollBar1->setFocus(Qt::ActiveWindowFocusReason);
    }
    const int rc = app.exec();
    delete form;   // its destructor runs the close action unless a close already did
    return rc;
}
