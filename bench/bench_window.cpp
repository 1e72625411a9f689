// The saver window in-process, with the real picture loader on the shipped
// section files:
//   stall   the tick that crosses the split into section B (13867 -> 13868)
//           and the tick that wraps back to section A (31500 -> 31501), timed
//           with the synchronous loader and with the section preloader wired
//           as the program wires it (prefetch after each tick, take at the switch).
//   repaint what one auto-scroll tick repaints: paint events and their area,
//           per widget, over many ticks in mid-section.
//   rss     peak resident memory (VmHWM) over a whole traversal with two wraps,
//           ticks fired back to back with a large step; `rss sync` without the
//           preloader.
// Run it under a real X server (QT_QPA_PLATFORM=xcb) or offscreen.
// Prints: name: value unit
#include "core/sectionmodel.h"
#include "platform/jpegloader.h"
#include "platform/memory.h"
#include "platform/memory.h"
#include "platform/sectionpreload.h"
#include "ui/bkg.h"

#include <QApplication>
#include <QScreen>
#include <QElapsedTimer>
#include <QFile>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tavrel;

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double maxOf(const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); }

long statusKb(const char *key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The program folder of the run: the shipped section files and a settings file.
struct ProgramFolder {
    QTemporaryDir dir;
    std::string path;
    explicit ProgramFolder(const std::string &binDir, const char *ini)
    {
        path = dir.path().toStdString() + "/";
        for (const char *name : {"tavrela.jpg", "tavrelb.jpg", "tavrela@2x.jpg", "tavrelb@2x.jpg"})
            if (QFile::exists(QString::fromStdString(binDir + "/" + name)))
                QFile::copy(QString::fromStdString(binDir + "/" + name), QString::fromStdString(path + name));
        std::ofstream(path + "tavrelsvr.ini") << ini;
    }
};

// The window as the program builds it, optionally with the preloader wired the
// way start-up wires it: after every tick the section ahead is prefetched, and
// the switch takes the picture (RGB32) from the preloader. Without it, the
// loader's default RGB888 and a decode at each switch.
struct Saver {
    std::unique_ptr<SectionPreloader> preloader;
    std::unique_ptr<TSaverForm> form;

    Saver(const ProgramFolder &folder, bool preload)
    {
        SaverOptions o;
        o.mode = ModeRun;
        o.programDir = folder.path;
        o.positionStorePath = folder.path + "Tavrel.INI";
        // The screen's logical size: 1920 x 1080 on the bench's X server, half
        // that at a device pixel ratio of 2.
        o.screenSize = QGuiApplication::primaryScreen()->size();
        if (preload) {
            // As start-up builds it: 32-bit pixels, the screen's own format.
            preloader = std::make_unique<SectionPreloader>([](const std::string &path, SectionView view) {
                return openSection(path, view);
            });
            o.loadSection = [p = preloader.get()](const std::string &path, SectionView view) {
                return p->take(path, view);
            };
        } else {
            o.loadSection = [](const std::string &path, SectionView view) {
                return openSection(path, view);
            };
        }
        form = std::make_unique<TSaverForm>(o);
        if (preloader) {
            TSaverForm *f = form.get();
            SectionPreloader *p = preloader.get();
            QObject::connect(f, &TSaverForm::ticked, f, [f, p](int position) {
                const bool forward = f->controller().settings().TopicJump || f->controller().settings().ScrollStep >= 0;
                if (auto next = sectionToPrefetch(position, f->Image1->Tag, forward))
                    p->prefetch(f->sectionPath(*next), f->sectionView(*next, position, forward));
            });
        }
        form->show();
        // The window activates itself once its first frame is exposed (which
        // loads the first section); wait for that, so it cannot come in the
        // middle of a measurement.
        QElapsedTimer waited;
        waited.start();
        while (!form->Image1->section() && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!form->Image1->section())
            form->FormActivate();
        settle();
    }
    ~Saver()
    {
        form.reset();   // the window first: its loader refers to the preloader
        preloader.reset();
    }
    int position() const { return form->ScrollBar1->trueValue(); }
    void tickTo(int target)
    {
        int n = 0;
        while (position() < target) {
            form->Timer2->fire();
            if (++n % 64 == 0)
                QApplication::processEvents();
        }
        settle();
    }
    // One tick, timed (milliseconds).
    double timedTick()
    {
        const auto t0 = Clock::now();
        form->Timer2->fire();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        settle();
        return ms;
    }
};

const char *DefaultIni = "[settings]\nspeed=50\npixels=1\nfixed size=1\n";

std::string Suffix;   // "_2x" for the runs at a device pixel ratio of 2

int stall(const std::string &binDir, int repeats)
{
    ProgramFolder folder(binDir, DefaultIni);
    for (bool preload : {false, true}) {
        Saver s(folder, preload);
        std::vector<double> split, wrap;
        for (int i = 0; i < repeats; ++i) {
            // Approach the split from well before the prefetch point.
            s.form->ScrollBar1->setValue(SectionSplit - PrefetchDistance - 100);
            settle();
            s.tickTo(SectionSplit);
            // The approach takes 5 s at the fastest preset and 100 s at the
            // default; half a second stands for that time here.
            QThread::msleep(500);
            if (s.position() != SectionSplit || s.form->Image1->Tag != 0)
                return std::fprintf(stderr, "bench_window: not at the split\n"), 1;
            split.push_back(s.timedTick());
            if (s.form->Image1->Tag != 1)
                return std::fprintf(stderr, "bench_window: section B was not loaded\n"), 1;

            s.form->ScrollBar1->setValue(WrapPosition - PrefetchDistance - 100);
            settle();
            s.tickTo(WrapPosition);
            QThread::msleep(500);
            wrap.push_back(s.timedTick());
            // The window's own auto-scroll timer may have ticked on while the
            // events after the switch were handled: a few positions past 0.
            if (s.position() >= SectionSplit || s.form->Image1->Tag != 0)
                return std::fprintf(stderr, "bench_window: no wrap (position %d, section flag %d)\n", s.position(),
                                    s.form->Image1->Tag),
                       1;
        }
        std::vector<double> all = split;
        all.insert(all.end(), wrap.begin(), wrap.end());
        const std::string name = std::string(preload ? "switch_stall" : "switch_stall_sync") + Suffix;
        std::printf("%s_split_median_ms: %.2f ms\n", name.c_str(), median(split));
        std::printf("%s_wrap_median_ms: %.2f ms\n", name.c_str(), median(wrap));
        std::printf("%s_median_ms: %.2f ms\n", name.c_str(), median(all));
        std::printf("%s_max_ms: %.2f ms\n", name.c_str(), maxOf(all));
        std::fflush(stdout);
    }
    return 0;
}

// Counts the paint events every widget receives, and their area.
class PaintCounter final : public QObject {
public:
    struct Entry {
        long events = 0;
        long long pixels = 0;
    };
    std::map<std::string, Entry> byWidget;
    bool on = false;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (on && e->type() == QEvent::Paint) {
            const QRegion r = static_cast<QPaintEvent *>(e)->region();
            long long area = 0;
            for (const QRect &rect : r)
                area += static_cast<long long>(rect.width()) * rect.height();
            QString name = QString::fromLatin1(o->metaObject()->className());
            if (auto *w = qobject_cast<QWidget *>(o))
                name += QStringLiteral(" %1x%2").arg(w->width()).arg(w->height());
            Entry &en = byWidget[name.toStdString()];
            en.events++;
            en.pixels += area;
        }
        return false;
    }
};

int repaint(const std::string &binDir, int ticks, int step)
{
    ProgramFolder folder(binDir, DefaultIni);
    Saver s(folder, false);
    s.form->controller().setScrollStep(step);
    s.form->ScrollBar1->setValue(5000);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 100);
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    counter.on = true;
    for (int i = 0; i < ticks; ++i) {
        s.form->Timer2->fire();
        QApplication::processEvents();
    }
    counter.on = false;
    long events = 0;
    long long pixels = 0;
    for (const auto &[name, e] : counter.byWidget) {
        events += e.events;
        pixels += e.pixels;
        std::fprintf(stderr, "  %-40s %6.2f paints/tick %9.0f px/tick\n", name.c_str(), double(e.events) / ticks,
                     double(e.pixels) / ticks);
    }
    std::printf("repaint_events_per_tick: %.2f events\n", double(events) / ticks);
    std::printf("repaint_px_per_tick: %.0f px\n", double(pixels) / ticks);
    std::printf("repaint_screen_fraction: %.3f ratio\n", double(pixels) / ticks / (1920.0 * 1080.0));
    return 0;
}

// Processor time (user + system, all threads) one auto-scroll tick costs with
// its repaint and flush, ticks back to back.
int tickCost(const std::string &binDir, int ticks, int step, const std::string &variant)
{
    ProgramFolder folder(binDir, DefaultIni);
    Saver s(folder, false);
    if (variant.find("nobar") != std::string::npos)
        s.form->ScrollBar1->hide();
    if (variant.find("nolabel") != std::string::npos)
        s.form->Label4->hide();
    s.form->controller().setScrollStep(step);
    s.form->ScrollBar1->setValue(1000);
    settle();
    auto cpu = [] {
        rusage u {};
        getrusage(RUSAGE_SELF, &u);
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    };
    const double c0 = cpu();
    for (int i = 0; i < ticks; ++i) {
        s.form->Timer2->fire();
        QApplication::processEvents();
    }
    const double c1 = cpu();
    std::printf("tick_cpu_%s_us: %.0f us\n", variant.c_str(), (c1 - c0) * 1000 / ticks);
    return 0;
}

int rss(const std::string &binDir, bool preload, int step)
{
    ProgramFolder folder(binDir, DefaultIni);
    Saver s(folder, preload);
    s.form->controller().setScrollStep(step);
    s.form->ScrollBar1->setValue(0);
    int wraps = 0, last = 0, ticks = 0;
    while (wraps < 2 && ticks < 1000000) {
        s.form->Timer2->fire();
        ++ticks;
        QApplication::processEvents();   // paint each frame, as the program does
        const int p = s.position();
        if (p < last)
            ++wraps;
        last = p;
    }
    settle();
    std::printf("%s%s: %.1f MB\n", preload ? "rss_mb" : "rss_sync_mb", Suffix.c_str(), statusKb("VmHWM:") / 1024.0);
    std::fprintf(stderr, "  %d ticks, %d wraps\n", ticks, wraps);
    return 0;
}

// Where start-up time goes: the application object, the window's construction
// (its controls, pictures, style sheets and fonts), showing it, and the first
// section load, as the program runs them in order.
int startupParts(const std::string &binDir, Clock::time_point t0, double appMs)
{
    ProgramFolder folder(binDir, DefaultIni);
    SaverOptions o;
    o.mode = ModeRun;
    o.programDir = folder.path;
    o.positionStorePath = folder.path + "Tavrel.INI";
    o.loadPicture = [](const std::string &path) { return loadJpeg(path); };
    auto lap = [last = Clock::now()]() mutable {
        const auto now = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - last).count();
        last = now;
        return ms;
    };
    TSaverForm form(o);
    const double ctor = lap();
    form.show();
    QApplication::processEvents();
    const double show = lap();
    if (!form.Image1->section())
        form.FormActivate();
    const double load = lap();
    form.repaint();
    QApplication::processEvents();
    const double paint = lap();
    std::printf("startup_app_ms: %.1f ms\n", appMs);
    std::printf("startup_form_ms: %.1f ms\n", ctor);
    std::printf("startup_show_ms: %.1f ms\n", show);
    std::printf("startup_load_ms: %.1f ms\n", load);
    std::printf("startup_paint_ms: %.1f ms\n", paint);
    std::printf("startup_total_ms: %.1f ms\n",
                std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const auto t0 = Clock::now();
    tavrel::keepLargeBlocksMapped();   // as the program does
    QApplication app(argc, argv);
    const double appMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string mode = args.size() > 0 ? args[0] : "";
    const std::string binDir = args.size() > 1 ? args[1] : TAVREL_BIN_DIR;
    if (args.size() > 3 && args[3] == "2x")
        Suffix = "_2x";
    if (mode == "startup")
        return startupParts(binDir, t0, appMs);
    if (mode == "stall")
        return stall(binDir, args.size() > 2 ? std::stoi(args[2]) : 10);
    if (mode == "repaint")
        return repaint(binDir, args.size() > 2 ? std::stoi(args[2]) : 200, args.size() > 3 ? std::stoi(args[3]) : 1);
    if (mode == "tickcost")
        return tickCost(binDir, args.size() > 2 ? std::stoi(args[2]) : 2000, 4, args.size() > 3 ? args[3] : "plain");
    if (mode == "rss")
        return rss(binDir, true, args.size() > 2 ? std::stoi(args[2]) : 40);
    if (mode == "rss-sync")
        return rss(binDir, false, args.size() > 2 ? std::stoi(args[2]) : 40);
    std::fprintf(stderr, "usage: bench_window stall|repaint|rss|rss-sync [bin dir] [count]\n");
    return 2;
}
