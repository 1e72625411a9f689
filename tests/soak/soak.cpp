// Long run of the saver window: the auto-scroll tick fired as fast as it goes
// for a number of full traversals of the panorama (each one loads section B at
// the split and section A again at the wrap), on the offscreen platform with
// the real JPEG loader. Resident memory is sampled after every traversal; the
// run fails when it grows by more than the allowed amount after the first one.
//
//   soak [--traversals N] [--pixels P] [--max-growth-mb M] [--bin DIR]
//
// Exit code 0: memory stayed flat; 1: it grew, or the window reported an
// error; 2: bad arguments or set-up. Under AddressSanitizer run it with
// ASAN_OPTIONS=quarantine_size_mb=0, or the quarantine of freed pictures
// shows as growth.
#include "platform/jpegloader.h"
#include "platform/memory.h"
#include "ui/bkg.h"
#include "ui/errorreport.h"

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>


#ifndef TAVREL_BIN_DIR
#define TAVREL_BIN_DIR ""
#endif

using namespace tavrel;

namespace {

// Resident set size in kilobytes, from /proc/self/status (0 when unreadable).
long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

struct Options {
    int traversals = 10;
    int pixels = 7;            // pixels per tick: 31500 / 7 = 4500 ticks a traversal
    double maxGrowthMb = 5.0;  // allowed growth of VmRSS after the first traversal
    std::string binDir = TAVREL_BIN_DIR;
};

bool parse(int argc, char **argv, Options &o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--traversals" && hasValue)
            o.traversals = std::atoi(argv[++i]);
        else if (arg == "--pixels" && hasValue)
            o.pixels = std::atoi(argv[++i]);
        else if (arg == "--max-growth-mb" && hasValue)
            o.maxGrowthMb = std::atof(argv[++i]);
        else if (arg == "--bin" && hasValue)
            o.binDir = argv[++i];
        else
            return false;
    }
    return o.traversals >= 1 && o.pixels >= 1 && o.pixels <= 1000 && !o.binDir.empty();
}

} // namespace

int main(int argc, char **argv) {
    Options opt;
    if (!parse(argc, argv, opt)) {
        std::fprintf(stderr, "usage: soak [--traversals N>=1] [--pixels 1..1000] [--max-growth-mb M] [--bin DIR]\n");
        return 2;
    }
    keepLargeBlocksMapped();   // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // A program folder of its own: the built sections and a settings file with a large step.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "soak: no temporary folder\n");
        return 2;
    }
    const std::string programDir = dir.path().toStdString() + "/";
    namespace fs = std::filesystem;
    for (const char *name : {"tavrela.jpg", "tavrelb.jpg"}) {
        std::error_code ec;
        fs::create_symlink(fs::absolute(fs::path(opt.binDir) / name), programDir + name, ec);
        if (ec) {
            std::fprintf(stderr, "soak: cannot use %s/%s: %s\n", opt.binDir.c_str(), name, ec.message().c_str());
            return 2;
        }
    }
    std::ofstream(programDir + "tavrelsvr.ini")
        << "[settings]\nspeed=50\npixels=" << opt.pixels
        << "\ntopic jump=0\nresume=0\nfixed size=0\nLatin=1\nEnglish=1\n";

    // Anything the window would report is a failure of the run.
    std::vector<std::string> reports;
    ErrorReport::setSink([&reports](const QString &m) { reports.push_back(m.toStdString()); });

    SaverOptions o;
    o.mode = ModeRun;
    o.programDir = programDir;
    o.positionStorePath = programDir + "Tavrel.INI";
    o.loadPicture = [](const std::string &path) { return loadJpeg(path); };
    o.screenSize = QSize(1024, 768);

    int switches = 0;
    std::vector<long> samples;   // VmRSS in kB after each traversal
    const auto started = std::chrono::steady_clock::now();
    long ticks = 0;
    {
        TSaverForm form(o);
        form.Timer3->setEnabled(false);   // no real timer ticks beside the fired ones
        form.show();
        form.FormActivate();
        app.processEvents();
        if (form.controller().settings().ScrollStep != opt.pixels || !reports.empty()) {
            std::fprintf(stderr, "soak: the settings were not taken (%s)\n",
                         reports.empty() ? "step differs" : reports.front().c_str());
            return 2;
        }
        std::printf("start: VmRSS %ld kB\n", residentKb());
        int flag = form.controller().sectionFlag();
        for (int t = 1; t <= opt.traversals; ++t) {
            // One traversal: from 0 up past the wrap, back to 0.
            int previous = form.ScrollBar1->trueValue();
            for (;;) {
                form.Timer2->fire();
                ++ticks;
                const int now = form.ScrollBar1->trueValue();
                if (form.controller().sectionFlag() != flag) {
                    flag = form.controller().sectionFlag();
                    ++switches;
                }
                // Paint what a tick changed, as the event loop would.
                app.processEvents();
                if (now < previous)
                    break;   // wrapped
                previous = now;
                if (!reports.empty())
                    break;
            }
            if (!reports.empty()) {
                std::fprintf(stderr, "soak: the window reported: %s\n", reports.front().c_str());
                return 1;
            }
            samples.push_back(residentKb());
            std::printf("traversal %d: VmRSS %ld kB, section switches so far %d\n", t, samples.back(), switches);
            std::fflush(stdout);
        }
        form.closeAction();
    }
    ErrorReport::setSink({});

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const long growthKb = samples.back() - samples.front();
    std::printf("%d traversals, %ld ticks, %d section switches in %.1f s; VmRSS growth after the first "
                "traversal: %ld kB (allowed %.0f kB)\n",
                opt.traversals, ticks, switches, seconds, growthKb, opt.maxGrowthMb * 1024);
    if (switches < 2 * opt.traversals) {
        std::fprintf(stderr, "soak: only %d section switches in %d traversals\n", switches, opt.traversals);
        return 1;
    }
    if (growthKb > static_cast<long>(opt.maxGrowthMb * 1024)) {
        std::fprintf(stderr, "soak: resident memory grew by %ld kB\n", growthKb);
        return 1;
    }
    return 0;
}
