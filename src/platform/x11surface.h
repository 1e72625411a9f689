#pragma once
// Drawing straight into an X window, past Qt's backing store. A control that
// changes on every tick (the scrolling panorama, the position under it) would
// otherwise go through Qt's whole repaint cycle each time: a round trip to the
// X server before painting, a walk over the window's controls, and the upload
// of every pixel that moved. Here a scroll is one request the X server carries
// out on its own pixels, and only the columns it uncovers are sent.
//
// Pixels are sent as they are in a QImage::Format_RGB32 picture, so a surface
// opens only on a window whose visual takes them unchanged (24-bit TrueColor,
// 32 bits a pixel, least significant byte first): every X server on a PC.
#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

struct xcb_connection_t;

namespace tavrel {

class X11Surface {
public:
    // Null when the window's pixels are not of that form, or there is no
    // such window.
    static std::unique_ptr<X11Surface> open(xcb_connection_t *connection, std::uint32_t window);
    ~X11Surface();
    X11Surface(const X11Surface &) = delete;
    X11Surface &operator=(const X11Surface &) = delete;

    // `image` (RGB32) with its top-left corner at `at`, in the window's pixels.
    void put(const QImage &image, QPoint at);
    // Moves the window's pixels in `area` by `dx` (left when negative), as the
    // X server has them; what comes in from outside `area` is left to the caller.
    // Where the pixels to move are covered (by another window, or a control
    // over this one), the X server reports the stretch that could not be
    // filled, and event() turns that into places to draw again. While nothing
    // covers the window it is asked for no report: a scroll then costs the
    // program one request and nothing comes back.
    void scroll(const QRect &area, int dx);

    enum class Event { Other, Scroll, Cover, CoveredNow };
    // An event from the X server (`xcbEvent`: an xcb_generic_event_t):
    // - a report on one of this window's scrolls: Scroll, with the rectangles
    //   it left unfilled, moved on by the scrolls made since, in the window's
    //   pixels; nobody else asked for it;
    // - the window became covered in part: CoveredNow; all of it is to be
    //   drawn again, since a scroll made before this was known may have moved
    //   pixels from under the cover;
    // - another change of cover: Cover;
    // - anything else: Other.
    Event event(const void *xcbEvent, std::vector<QRect> &unfilled);
    // Sends what is queued.
    void flush();

private:
    X11Surface(xcb_connection_t *connection, std::uint32_t window, std::size_t maxRequestBytes);
    xcb_connection_t *m_connection;
    std::uint32_t m_window;
    std::uint32_t m_gcReporting = 0;   // scrolls report what they could not copy
    std::uint32_t m_gcQuiet = 0;       // scrolls report nothing
    std::size_t m_maxRequestBytes;
    // Nothing covers the window, as the X server last said (until it says,
    // scrolls are reported).
    bool m_uncovered = false;
    // The scrolls since the oldest one whose report has not come yet, oldest
    // first: their shifts, and whether each is reported.
    struct Scroll {
        int dx;
        bool reported;
    };
    std::deque<Scroll> m_scrolls;
};

} // namespace tavrel
