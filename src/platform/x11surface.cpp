#include "platform/x11surface.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace tavrel {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The window takes RGB32 pixels as they are: 24 bits of depth in 32-bit
// pixels, least significant byte first, red, green and blue in the bytes
// QImage keeps them in.
bool takesRgb32(xcb_connection_t *c, const xcb_get_window_attributes_reply_t *attributes,
                const xcb_get_geometry_reply_t *geometry)
{
    if (!attributes || !geometry || geometry->depth != 24)
        return false;
    const xcb_setup_t *setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    bool format = false;
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == 24)
            format = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
    if (!format)
        return false;
    for (xcb_screen_iterator_t s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
        for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == attributes->visual)
                    return d.data->depth == 24 && v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                           v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
    return false;
}

} // namespace

std::unique_ptr<X11Surface> X11Surface::open(xcb_connection_t *c, std::uint32_t window)
{
    if (!c || window == 0 || xcb_connection_has_error(c))
        return nullptr;
    const xcb_get_window_attributes_cookie_t ac = xcb_get_window_attributes(c, window);
    const xcb_get_geometry_cookie_t gc = xcb_get_geometry(c, window);
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, ac, nullptr), &std::free);
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, gc, nullptr), &std::free);
    if (!takesRgb32(c, attributes.get(), geometry.get()))
        return nullptr;
    std::unique_ptr<X11Surface> s(new X11Surface(c, window, std::size_t(xcb_get_maximum_request_length(c)) * 4));
    // Told when the window becomes covered or uncovered; the events Qt asked
    // for on it stay asked for.
    const std::uint32_t mask[] = {attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE};
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, mask);
    // A scroll whose source is covered is reported (one that is not, with a
    // NoExposure); while the window is uncovered no report is asked for.
    s->m_gcReporting = xcb_generate_id(c);
    const std::uint32_t on[] = {1};
    xcb_create_gc(c, s->m_gcReporting, window, XCB_GC_GRAPHICS_EXPOSURES, on);
    s->m_gcQuiet = xcb_generate_id(c);
    const std::uint32_t off[] = {0};
    xcb_create_gc(c, s->m_gcQuiet, window, XCB_GC_GRAPHICS_EXPOSURES, off);
    return s;
}

X11Surface::X11Surface(xcb_connection_t *c, std::uint32_t window, std::size_t maxRequestBytes)
    : m_connection(c), m_window(window), m_maxRequestBytes(maxRequestBytes)
{
}

X11Surface::~X11Surface()
{
    if (!xcb_connection_has_error(m_connection)) {
        if (m_gcReporting)
            xcb_free_gc(m_connection, m_gcReporting);
        if (m_gcQuiet)
            xcb_free_gc(m_connection, m_gcQuiet);
        xcb_flush(m_connection);
    }
}

void X11Surface::put(const QImage &image, QPoint at)
{
    if (image.isNull() || image.format() != QImage::Format_RGB32)
        return;
    const int width = image.width();
    const std::size_t rowBytes = std::size_t(width) * 4;
    // A request carries as many whole rows as fit its length (header: 24 bytes).
    const std::size_t room = m_maxRequestBytes > 64 ? m_maxRequestBytes - 64 : 0;
    const int band = int(std::max<std::size_t>(1, room / rowBytes));
    for (int top = 0; top < image.height(); top += band) {
        const int rows = std::min(band, image.height() - top);
        const uchar *first = image.constScanLine(top);
        if (std::size_t(image.bytesPerLine()) == rowBytes) {
            xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_gcQuiet, std::uint16_t(width),
                          std::uint16_t(rows), std::int16_t(at.x()), std::int16_t(at.y() + top), 0, 24,
                          std::uint32_t(rowBytes * rows), first);
        } else {
            // Rows padded beyond their pixels: one row a request.
            for (int r = 0; r < rows; ++r)
                xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_gcQuiet, std::uint16_t(width), 1,
                              std::int16_t(at.x()), std::int16_t(at.y() + top + r), 0, 24, std::uint32_t(rowBytes),
                              image.constScanLine(top + r));
        }
    }
}

void X11Surface::scroll(const QRect &area, int dx)
{
    // The pixels that stay inside `area` after the move.
    const QRect source = area & area.translated(-dx, 0);
    if (source.isEmpty() || dx == 0)
        return;
    const bool reported = !m_uncovered;
    xcb_copy_area(m_connection, m_window, m_window, reported ? m_gcReporting : m_gcQuiet, std::int16_t(source.x()),
                  std::int16_t(source.y()), std::int16_t(source.x() + dx), std::int16_t(source.y()),
                  std::uint16_t(source.width()), std::uint16_t(source.height()));
    // A quiet scroll is kept only behind one still to be reported, whose gap it moves.
    if (reported || !m_scrolls.empty())
        m_scrolls.push_back({dx, reported});
}

X11Surface::Event X11Surface::event(const void *xcbEvent, std::vector<QRect> &unfilled)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(xcbEvent);
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_VISIBILITY_NOTIFY) {
        const auto *e = reinterpret_cast<const xcb_visibility_notify_event_t *>(event);
        if (e->window != m_window)
            return Event::Other;
        const bool was = m_uncovered;
        m_uncovered = e->state == XCB_VISIBILITY_UNOBSCURED;
        return was && e->state == XCB_VISIBILITY_PARTIALLY_OBSCURED ? Event::CoveredNow : Event::Cover;
    }
    std::uint32_t drawable = 0;
    std::uint8_t opcode = 0;
    const xcb_graphics_exposure_event_t *gap = nullptr;
    if (type == XCB_GRAPHICS_EXPOSURE) {
        gap = reinterpret_cast<const xcb_graphics_exposure_event_t *>(event);
        drawable = gap->drawable;
        opcode = gap->major_opcode;
    } else if (type == XCB_NO_EXPOSURE) {
        const auto *e = reinterpret_cast<const xcb_no_exposure_event_t *>(event);
        drawable = e->drawable;
        opcode = e->major_opcode;
    } else {
        return Event::Other;
    }
    if (drawable != m_window || opcode != XCB_COPY_AREA)
        return Event::Other;
    // Quiet scrolls ahead of the oldest reported one are done with.
    while (!m_scrolls.empty() && !m_scrolls.front().reported)
        m_scrolls.pop_front();
    if (m_scrolls.empty())
        return Event::Other;   // another drawer's scroll on the same window
    if (gap) {
        // The scrolls made after the one reported have moved its gap on.
        int shift = 0;
        for (std::size_t i = 1; i < m_scrolls.size(); ++i)
            shift += m_scrolls[i].dx;
        unfilled.emplace_back(gap->x + shift, gap->y, gap->width, gap->height);
    }
    if (!gap || gap->count == 0) {
        m_scrolls.pop_front();
        while (!m_scrolls.empty() && !m_scrolls.front().reported)
            m_scrolls.pop_front();
    }
    return Event::Scroll;
}

void X11Surface::flush()
{
    xcb_flush(m_connection);
}

} // namespace tavrel
