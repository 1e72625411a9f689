// The floor of what scrolling costs on Wayland: a bare Wayland client with no
// toolkit. One full-screen surface with one shared-memory buffer holds a strip
// 297 pixels tall, as wide and as placed as the saver's panorama panel with
// the frame fitted to the screen; every `delay` milliseconds it moves the
// strip's pixels `step` to the left in the buffer, writes only the uncovered
// columns, and commits the buffer with the strip alone as damage. A Wayland
// compositor copies nothing on a client's behalf: the move is the client's.
//
// Usage: bench_waylandfloor <section.jpg> <delay ms> <step px>
#include "core/layout.h"
#include "yardstick.h"

#include "xdg-shell-client.h"

#include <turbojpeg.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr int StripHeight = 297;

using tavrel::bench::Picture;
using tavrel::bench::decode;
using tavrel::bench::nowNs;


struct Client {
    wl_compositor *compositor = nullptr;
    wl_shm *shm = nullptr;
    xdg_wm_base *wm = nullptr;
    int width = 0, height = 0;   // from the last configure
    bool configured = false;
    bool closed = false;
};

void global(void *data, wl_registry *registry, std::uint32_t name, const char *interface, std::uint32_t)
{
    auto *c = static_cast<Client *>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        c->compositor = static_cast<wl_compositor *>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        c->shm = static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        c->wm = static_cast<xdg_wm_base *>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}
void globalRemoved(void *, wl_registry *, std::uint32_t) {}
const wl_registry_listener registryListener = {global, globalRemoved};

void ping(void *, xdg_wm_base *wm, std::uint32_t serial) { xdg_wm_base_pong(wm, serial); }
const xdg_wm_base_listener wmListener = {ping};

void surfaceConfigure(void *data, xdg_surface *surface, std::uint32_t serial)
{
    xdg_surface_ack_configure(surface, serial);
    static_cast<Client *>(data)->configured = true;
}
const xdg_surface_listener surfaceListener = {surfaceConfigure};

void toplevelConfigure(void *data, xdg_toplevel *, std::int32_t width, std::int32_t height, wl_array *)
{
    auto *c = static_cast<Client *>(data);
    if (width > 0 && height > 0) {
        c->width = width;
        c->height = height;
    }
}
void toplevelClose(void *data, xdg_toplevel *) { static_cast<Client *>(data)->closed = true; }
// The events of later versions of the protocol never come: the shell is bound at version 1.
xdg_toplevel_listener makeToplevelListener()
{
    xdg_toplevel_listener l{};
    l.configure = toplevelConfigure;
    l.close = toplevelClose;
    return l;
}
const xdg_toplevel_listener toplevelListener = makeToplevelListener();

class Floor {
public:
    Floor(std::uint32_t *pixels, int stride, const Picture &picture, int x, int y, int width)
        : m_pixels(pixels), m_stride(stride), m_picture(picture), m_x(x), m_y(y),
          m_width(std::min(width, picture.width)), m_rows(std::min(StripHeight, picture.height))
    {
    }
    int x() const { return m_x; }
    int y() const { return m_y; }
    int width() const { return m_width; }
    int rows() const { return m_rows; }

    // Columns [from, from + count) of the strip, from the picture at the current left edge.
    void write(int from, int count)
    {
        for (int r = 0; r < m_rows; ++r) {
            const std::uint32_t *src = m_picture.pixels.data() + static_cast<std::size_t>(r) * m_picture.width + m_left + from;
            std::memcpy(row(r) + from, src, static_cast<std::size_t>(count) * 4);
        }
    }
    void tick(int step)
    {
        if (m_left + step + m_width > m_picture.width || step >= m_width) {
            m_left = 0;
            write(0, m_width);
            return;
        }
        m_left += step;
        for (int r = 0; r < m_rows; ++r)
            std::memmove(row(r), row(r) + step, static_cast<std::size_t>(m_width - step) * 4);
        write(m_width - step, step);
    }

private:
    std::uint32_t *row(int r) const { return m_pixels + static_cast<std::size_t>(m_y + r) * m_stride + m_x; }
    std::uint32_t *m_pixels;
    int m_stride;   // pixels a row
    const Picture &m_picture;
    int m_x, m_y, m_width, m_rows;
    int m_left = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_waylandfloor <section.jpg> <delay ms> <step px>\n");
        return 2;
    }
    const int delay = std::max(1, std::atoi(argv[2]));
    const int step = std::max(1, std::atoi(argv[3]));
    Picture picture;
    if (!decode(argv[1], picture)) {
        std::fprintf(stderr, "bench_waylandfloor: cannot read %s\n", argv[1]);
        return 1;
    }
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "bench_waylandfloor: no Wayland display\n");
        return 1;
    }
    Client client;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &client);
    wl_display_roundtrip(display);
    if (!client.compositor || !client.shm || !client.wm) {
        std::fprintf(stderr, "bench_waylandfloor: the compositor lacks wl_compositor, wl_shm or xdg_wm_base\n");
        return 1;
    }
    xdg_wm_base_add_listener(client.wm, &wmListener, nullptr);
    wl_surface *surface = wl_compositor_create_surface(client.compositor);
    xdg_surface *shell = xdg_wm_base_get_xdg_surface(client.wm, surface);
    xdg_surface_add_listener(shell, &surfaceListener, &client);
    xdg_toplevel *toplevel = xdg_surface_get_toplevel(shell);
    xdg_toplevel_add_listener(toplevel, &toplevelListener, &client);
    xdg_toplevel_set_title(toplevel, "bench_waylandfloor");
    xdg_toplevel_set_fullscreen(toplevel, nullptr);
    wl_surface_commit(surface);
    while (!client.configured && wl_display_dispatch(display) >= 0) {
    }
    if (client.width <= 0 || client.height <= 0) {
        client.width = 1920;
        client.height = 1080;
    }

    // One buffer of the surface's size, maroon, with the strip at the panel's place.
    const int width = client.width, height = client.height, stride = width;
    const std::size_t bytes = static_cast<std::size_t>(stride) * height * 4;
    const int fd = memfd_create("bench_waylandfloor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        std::fprintf(stderr, "bench_waylandfloor: no shared memory\n");
        return 1;
    }
    auto *pixels = static_cast<std::uint32_t *>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    if (pixels == MAP_FAILED) {
        std::fprintf(stderr, "bench_waylandfloor: no shared memory\n");
        return 1;
    }
    std::fill(pixels, pixels + static_cast<std::size_t>(stride) * height, 0x800000u);
    wl_shm_pool *pool = wl_shm_create_pool(client.shm, fd, static_cast<std::int32_t>(bytes));
    wl_buffer *buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride * 4, WL_SHM_FORMAT_XRGB8888);

    const tavrel::SaverLayout l = tavrel::layoutFor(tavrel::designLayout(), width, height, true, true);
    Floor floor(pixels, stride, picture, l.Panel1.left + l.Panel4.left, l.Panel1.top + l.Panel4.top + 8,
                std::min(l.Panel4.width, width - (l.Panel1.left + l.Panel4.left)));
    floor.write(0, floor.width());
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage_buffer(surface, 0, 0, width, height);
    wl_surface_commit(surface);
    wl_display_flush(display);

    const int displayFd = wl_display_get_fd(display);
    long long next = nowNs() + delay * 1000000LL;
    while (!client.closed) {
        // Rounded up: a wait of less than a millisecond must not become a spin.
        const long long wait = std::max(0LL, (next - nowNs() + 999999LL) / 1000000LL);
        while (wl_display_prepare_read(display) != 0)
            wl_display_dispatch_pending(display);
        wl_display_flush(display);
        pollfd p{displayFd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(wait));
        if (ready > 0) {
            if (wl_display_read_events(display) < 0)
                return 0;
        } else {
            wl_display_cancel_read(display);
            if (ready < 0 && errno != EINTR)
                return 1;
        }
        if (wl_display_dispatch_pending(display) < 0)
            return 0;
        if (nowNs() >= next) {
            floor.tick(step);
            wl_surface_attach(surface, buffer, 0, 0);
            wl_surface_damage_buffer(surface, floor.x(), floor.y(), floor.width(), floor.rows());
            wl_surface_commit(surface);
            wl_display_flush(display);
            // Ticks missed while busy are not made up, as the saver's timer does.
            next = std::max(next + delay * 1000000LL, nowNs());
        }
    }
    return 0;
}
