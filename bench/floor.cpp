// The floor of what scrolling costs on X11: a bare xcb program with no toolkit.
// One full-screen window holds a strip 297 pixels tall, as wide and as placed
// as the saver's panorama panel with the frame fitted to the screen; every
// `delay` milliseconds it asks the X server to copy the strip `step` pixels
// left and sends only the uncovered columns, then flushes once. Nothing a
// program that scrolls this strip must do is left out, and nothing else is done.
//
// Usage: bench_floor <section.jpg> <delay ms> <step px>
#include "core/layout.h"
#include "yardstick.h"

#include <turbojpeg.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

#include <poll.h>

namespace {

constexpr int StripHeight = 297;

using tavrel::bench::Picture;
using tavrel::bench::decode;
using tavrel::bench::nowNs;

class Floor {
public:
    Floor(xcb_connection_t *c, xcb_window_t window, xcb_gcontext_t gc, const Picture &picture, int x, int y, int width)
        : m_c(c), m_window(window), m_gc(gc), m_picture(picture), m_x(x), m_y(y),
          m_width(std::min(width, picture.width)), m_rows(std::min(StripHeight, picture.height))
    {
        // The largest request the server takes, in bytes, less the header.
        m_maxBytes = static_cast<std::size_t>(xcb_get_maximum_request_length(c)) * 4 - 64;
    }

    // Columns [from, from + count) of the strip, from the picture at the current left edge.
    void send(int from, int count)
    {
        const int bandRows = std::max<int>(1, static_cast<int>(m_maxBytes / (static_cast<std::size_t>(count) * 4)));
        for (int top = 0; top < m_rows; top += bandRows) {
            const int rows = std::min(bandRows, m_rows - top);
            m_band.resize(static_cast<std::size_t>(count) * rows);
            for (int r = 0; r < rows; ++r) {
                const std::uint32_t *src = m_picture.pixels.data()
                                           + static_cast<std::size_t>(top + r) * m_picture.width + m_left + from;
                std::copy(src, src + count, m_band.begin() + static_cast<std::ptrdiff_t>(r) * count);
            }
            xcb_put_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_gc, static_cast<std::uint16_t>(count),
                          static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(m_x + from),
                          static_cast<std::int16_t>(m_y + top), 0, 24,
                          static_cast<std::uint32_t>(m_band.size() * 4),
                          reinterpret_cast<const std::uint8_t *>(m_band.data()));
        }
    }

    void tick(int step)
    {
        if (m_left + step + m_width > m_picture.width || step >= m_width) {
            m_left = 0;
            send(0, m_width);
        } else {
            m_left += step;
            xcb_copy_area(m_c, m_window, m_window, m_gc, static_cast<std::int16_t>(m_x + step),
                          static_cast<std::int16_t>(m_y), static_cast<std::int16_t>(m_x), static_cast<std::int16_t>(m_y),
                          static_cast<std::uint16_t>(m_width - step), static_cast<std::uint16_t>(m_rows));
            send(m_width - step, step);
        }
        xcb_flush(m_c);
    }

    void exposed()
    {
        send(0, m_width);
        xcb_flush(m_c);
    }

private:
    xcb_connection_t *m_c;
    xcb_window_t m_window;
    xcb_gcontext_t m_gc;
    const Picture &m_picture;
    int m_x, m_y, m_width, m_rows;
    int m_left = 0;
    std::size_t m_maxBytes = 0;
    std::vector<std::uint32_t> m_band;
};


} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_floor <section.jpg> <delay ms> <step px>\n");
        return 2;
    }
    const int delay = std::max(1, std::atoi(argv[2]));
    const int step = std::max(1, std::atoi(argv[3]));
    Picture picture;
    if (!decode(argv[1], picture)) {
        std::fprintf(stderr, "bench_floor: cannot read %s\n", argv[1]);
        return 1;
    }
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "bench_floor: no X display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    const xcb_screen_t *screen = it.data;
    if (screen->root_depth != 24) {
        std::fprintf(stderr, "bench_floor: the screen's depth is %d, not 24\n", screen->root_depth);
        return 1;
    }

    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {0x800000u, 1u, XCB_EVENT_MASK_EXPOSURE};   // maroon, override-redirect
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::uint32_t noExposures[] = {0};
    xcb_create_gc(c, gc, window, XCB_GC_GRAPHICS_EXPOSURES, noExposures);
    xcb_map_window(c, window);
    xcb_flush(c);

    // The saver's panorama panel, frame fitted: its place and width.
    const tavrel::SaverLayout l = tavrel::layoutFor(tavrel::designLayout(), screen->width_in_pixels,
                                                   screen->height_in_pixels, true, true);
    Floor floor(c, window, gc, picture, l.Panel1.left + l.Panel4.left, l.Panel1.top + l.Panel4.top + 8, l.Panel4.width);

    const int fd = xcb_get_file_descriptor(c);
    long long next = nowNs() + delay * 1000000LL;
    for (;;) {
        // Rounded up: a wait of less than a millisecond must not become a spin.
        const long long wait = std::max(0LL, (next - nowNs() + 999999LL) / 1000000LL);
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(wait));
        if (ready < 0 && errno != EINTR)
            return 1;
        while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_EXPOSE && reinterpret_cast<xcb_expose_event_t *>(e)->count == 0)
                floor.exposed();
            std::free(e);
        }
        if (xcb_connection_has_error(c))
            return 0;
        if (nowNs() >= next) {
            floor.tick(step);
            // Ticks missed while busy are not made up, as the saver's timer does.
            next = std::max(next + delay * 1000000LL, nowNs());
        }
    }
}
