// Times a program from exec to its first frame on the X screen: the moment a
// strip of 64 pixels on the root window shows what the settled program shows
// there. The strip is found once per program in an untimed calibration run:
//   --jpeg FILE  the strip is row 150, columns 100..163 of the picture FILE
//                (the panorama at position 0), searched for on the whole screen;
//   otherwise    the strip in the middle of the screen as it looks 2 s after start.
// The X server's root background must be black (Xvfb -br), so the strip is
// unlike the empty screen. Each timed run ends the program with SIGTERM.
//
// Usage: bench_firstframe [--jpeg FILE] [--runs N] [--name NAME] -- program args...
// Prints: NAME_ms: median ms
#include <turbojpeg.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int StripWidth = 64;

struct Rgb {
    int r, g, b;
};

xcb_connection_t *conn;
xcb_window_t root;
int screenW, screenH;

// The root window's pixels in the rectangle, as RGB.
std::vector<Rgb> grab(int x, int y, int w, int h)
{
    std::vector<Rgb> out;
    xcb_get_image_reply_t *r = xcb_get_image_reply(
        conn,
        xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(x), static_cast<int16_t>(y),
                      static_cast<uint16_t>(w), static_cast<uint16_t>(h), ~0u),
        nullptr);
    if (!r)
        return out;
    const uint8_t *d = xcb_get_image_data(r);
    const int n = xcb_get_image_data_length(r);
    if (n >= w * h * 4) {   // 24-bit depth, 32 bits per pixel, BGRX
        out.reserve(static_cast<std::size_t>(w) * h);
        for (int i = 0; i < w * h; ++i)
            out.push_back({d[4 * i + 2], d[4 * i + 1], d[4 * i]});
    }
    std::free(r);
    return out;
}

bool same(const Rgb *a, const std::vector<Rgb> &b)
{
    for (std::size_t i = 0; i < b.size(); ++i)
        if (std::abs(a[i].r - b[i].r) > 2 || std::abs(a[i].g - b[i].g) > 2 || std::abs(a[i].b - b[i].b) > 2)
            return false;
    return true;
}

pid_t start(char **argv)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execvp(argv[0], argv);
        std::perror("exec");
        ::_exit(127);
    }
    return pid;
}

void stop(pid_t pid)
{
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

std::vector<Rgb> jpegStrip(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tjhandle tj = tjInitDecompress();
    int w = 0, h = 0, sub = 0, cs = 0;
    std::vector<Rgb> strip;
    if (tjDecompressHeader3(tj, bytes.data(), bytes.size(), &w, &h, &sub, &cs) == 0) {
        std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
        if (tjDecompress2(tj, bytes.data(), bytes.size(), rgb.data(), w, w * 3, h, TJPF_RGB, TJFLAG_ACCURATEDCT) == 0)
            for (int x = 100; x < 100 + StripWidth; ++x) {
                const unsigned char *p = &rgb[(150 * static_cast<std::size_t>(w) + x) * 3];
                strip.push_back({p[0], p[1], p[2]});
            }
    }
    tjDestroy(tj);
    return strip;
}

} // namespace

int main(int argc, char **argv)
{
    std::string jpeg, name = "first_frame";
    int runs = 5, i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (!std::strcmp(argv[i], "--jpeg") && i + 1 < argc)
            jpeg = argv[++i];
        else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--name") && i + 1 < argc)
            name = argv[++i];
    }
    if (i + 1 >= argc) {
        std::fprintf(stderr, "usage: bench_firstframe [--jpeg FILE] [--runs N] [--name NAME] -- program args...\n");
        return 2;
    }
    char **program = argv + i + 1;

    conn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(conn)) {
        std::fprintf(stderr, "bench_firstframe: no X server\n");
        return 1;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
    root = screen->root;
    screenW = screen->width_in_pixels;
    screenH = screen->height_in_pixels;

    // Calibration: where the strip is, and what it shows.
    int sx = screenW / 2 - StripWidth / 2, sy = screenH / 2;
    std::vector<Rgb> expected;
    {
        const pid_t pid = start(program);
        if (!jpeg.empty()) {
            const std::vector<Rgb> strip = jpegStrip(jpeg);
            if (strip.empty())
                return std::fprintf(stderr, "bench_firstframe: cannot decode %s\n", jpeg.c_str()), 1;
            const auto giveUp = Clock::now() + std::chrono::seconds(20);
            bool found = false;
            while (!found && Clock::now() < giveUp) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                const std::vector<Rgb> all = grab(0, 0, screenW, screenH);
                for (int y = 0; y < screenH && !found && !all.empty(); ++y)
                    for (int x = 0; x + StripWidth <= screenW; ++x)
                        if (same(&all[static_cast<std::size_t>(y) * screenW + x], strip)) {
                            sx = x;
                            sy = y;
                            found = true;
                            break;
                        }
            }
            if (!found) {
                stop(pid);
                return std::fprintf(stderr, "bench_firstframe: the picture never appeared\n"), 1;
            }
            expected = strip;
        } else {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            expected = grab(sx, sy, StripWidth, 1);
        }
        stop(pid);
    }
    if (expected.size() != StripWidth)
        return std::fprintf(stderr, "bench_firstframe: cannot read the screen\n"), 1;
    std::fprintf(stderr, "  strip at %d,%d starts with %d,%d,%d\n", sx, sy, expected[0].r, expected[0].g, expected[0].b);

    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        // The server clears the screen once the last program has gone.
        bool cleared = false;
        for (int i = 0; i < 200 && !cleared; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const std::vector<Rgb> now = grab(sx, sy, StripWidth, 1);
            cleared = !now.empty() && !same(now.data(), expected);
        }
        if (!cleared)
            return std::fprintf(stderr, "bench_firstframe: the empty screen shows the strip\n"), 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));   // let the server settle
        const auto t0 = Clock::now();
        const pid_t pid = start(program);
        const auto giveUp = t0 + std::chrono::seconds(20);
        bool seen = false;
        while (!seen && Clock::now() < giveUp) {
            const std::vector<Rgb> now = grab(sx, sy, StripWidth, 1);
            seen = !now.empty() && same(now.data(), expected);
            // One look a millisecond: each look is a round trip the X server
            // serves on the same cores as the program timed, so looking more
            // often slows down what is measured more than it sharpens it.
            if (!seen)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        stop(pid);
        if (!seen)
            return std::fprintf(stderr, "bench_firstframe: run %d never showed its first frame\n", run), 1;
        times.push_back(ms);
        std::fprintf(stderr, "  %s run %d: %.1f ms\n", name.c_str(), run, ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("%s_ms: %.1f ms\n", name.c_str(), times[times.size() / 2]);
    xcb_disconnect(conn);
    return 0;
}
