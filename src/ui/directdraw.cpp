#include "ui/directdraw.h"

#include "platform/x11surface.h"
#include "platform/x11window.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace tavrel {

namespace {

bool wholeRatio(qreal ratio)
{
    return ratio >= 1 && std::floor(ratio) == ratio;
}

// Counts the changes that can move a control or what lies over it: a control
// shown, hidden, moved, resized, restacked, added or taken away, a window
// made anew or moved to another screen, anywhere in the program. What a control shows of itself is worked out again only after
// one, not on every tick.
class LayoutWatch final : public QObject {
public:
    static std::uint64_t generation()
    {
        static QPointer<LayoutWatch> watch;
        if (!watch && QCoreApplication::instance()) {
            watch = new LayoutWatch(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(watch);
            ++s_generation;   // a new watch has seen nothing yet
        }
        return s_generation;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ZOrderChange:
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
        case QEvent::ParentChange:
        case QEvent::WinIdChange:
        case QEvent::ScreenChangeInternal:
            ++s_generation;
            break;
        default:
            break;
        }
        return false;
    }

private:
    using QObject::QObject;
    static inline std::uint64_t s_generation = 0;
};

} // namespace

DirectDraw::DirectDraw(QWidget *control, Painter draw) : m_control(control), m_draw(std::move(draw))
{
    if (!qtX11Connection() || !wholeRatio(qGuiApp->devicePixelRatio()))
        return;
    m_active = true;
    QCoreApplication::instance()->installNativeEventFilter(this);
    // The window is taken as soon as it exists, before it is shown: the X
    // server then says whether it is covered from the moment it is.
    control->window()->installEventFilter(this);
    // What is drawn goes out once the program has nothing else to do (the
    // tick's scroll and position in one write), not with each request.
    if (QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance())
        connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (m_unsent && m_surface)
                m_surface->flush();
            m_unsent = false;
        });
}

DirectDraw::~DirectDraw()
{
    if (m_active && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

X11Surface *DirectDraw::surface()
{
    QWidget *top = m_control->window();
    const unsigned long long window = top->internalWinId();
    if (window == 0)
        return nullptr;
    if (!m_surface || m_window != window) {
        m_surface = X11Surface::open(qtX11Connection(), std::uint32_t(window));
        m_window = window;
        if (!m_surface)
            m_active = false;   // pixels of another form: Qt paints it all
    }
    if (QWindow *handle = top->windowHandle(); handle && handle != m_watchedWindow) {
        handle->installEventFilter(this);
        m_watchedWindow = handle;
    }
    return m_surface.get();
}

const QRegion &DirectDraw::shown()
{
    const std::uint64_t now = LayoutWatch::generation();
    if (m_shownValid && m_shownGeneration == now)
        return m_shown;
    QRegion region(m_control->rect());
    const QWidget *w = m_control;
    while (!w->isWindow() && w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        const QPoint at = m_control->mapTo(parent, QPoint(0, 0));
        region &= QRect(-at, parent->size());
        // The controls created (or raised) after `w` lie over it.
        const QObjectList &kids = parent->children();
        for (qsizetype i = kids.indexOf(const_cast<QWidget *>(w)) + 1; i > 0 && i < kids.size(); ++i) {
            const auto *over = qobject_cast<const QWidget *>(kids[i]);
            if (over && !over->isWindow() && over->isVisible())
                region -= over->geometry().translated(-at);
        }
        w = parent;
    }
    m_shown = region;
    m_shownRects.assign(region.begin(), region.end());
    m_shownGeneration = now;
    m_shownValid = true;
    return m_shown;
}

X11Surface *DirectDraw::ready()
{
    // Whether the control shows, its window, place and ratio change only
    // with an event the layout watch counts.
    const std::uint64_t now = LayoutWatch::generation();
    if (m_readyValid && m_readyGeneration == now)
        return m_active ? m_ready : nullptr;
    m_ready = nullptr;
    if (m_active && m_control->isVisible()) {
        m_ready = surface();
        if (m_ready) {
            m_ratio = int(m_control->devicePixelRatioF());
            m_origin = m_control->mapTo(m_control->window(), QPoint(0, 0));
        }
    }
    m_readyGeneration = now;
    m_readyValid = true;
    return m_ready;
}

bool DirectDraw::draw(const QRect &area)
{
    X11Surface *s = ready();
    if (!s || (m_ratioOneOnly && m_ratio != 1))
        return false;
    const int k = m_ratio;
    // The shown part is a few rectangles that do not overlap: `area` is cut
    // by each in turn, with no region built on a tick.
    shown();
    const QRect clipped = area & m_control->rect();
    const auto drawPart = [&](const QRect &r) {
        // Drawn in bands of whole columns through one buffer the control
        // keeps: a tick's few columns cost no allocation, and drawing all of a
        // wide control at once holds no picture of all of it.
        const std::size_t columnBytes = std::size_t(r.height()) * k * k * 4;
        const int bandWidth = int(std::clamp<std::size_t>(BandBytes / columnBytes, 1, std::size_t(r.width())));
        for (int x = r.left(); x <= r.right(); x += bandWidth) {
            const QRect band(x, r.top(), std::min(bandWidth, r.right() + 1 - x), r.height());
            QImage &image = bandImage(band.width() * k, band.height() * k);
            image.setDevicePixelRatio(k);
            if (!m_fill || !m_fill(image, band)) {
                QPainter p(&image);
                p.translate(-band.topLeft());
                p.setClipRect(band);
                m_draw(p, band);
            }
            s->put(image, (m_origin + band.topLeft()) * k);
        }
    };
    for (const QRect &part : m_shownRects) {
        const QRect r = clipped & part;
        if (!r.isEmpty())
            drawPart(r);
    }
    m_unsent = true;
    return true;
}

QImage &DirectDraw::bandImage(int width, int height)
{
    const QSize size(width, height);
    const auto kept = std::find_if(m_bands.begin(), m_bands.end(), [size](const QImage &i) { return i.size() == size; });
    if (kept != m_bands.end()) {
        std::rotate(kept, kept + 1, m_bands.end());
    } else {
        if (m_bands.size() == KeptBands)
            m_bands.erase(m_bands.begin());
        m_bands.emplace_back(size, QImage::Format_RGB32);
    }
    return m_bands.back();
}

bool DirectDraw::scroll(const QRect &area, int dx)
{
    if (!m_active)
        return false;
    const QRect r = area & m_control->rect();
    const QRegion &visible = shown();
    const bool open = visible.rectCount() == 1 ? visible.boundingRect().contains(r) : (QRegion(r) - visible).isEmpty();
    if (!open)
        return false;   // a control over part of it: the pixels under it are not the picture's
    X11Surface *s = ready();
    if (!s)
        return false;
    const int k = m_ratio;
    s->scroll(QRect((m_origin + r.topLeft()) * k, r.size() * k), dx * k);
    m_unsent = true;
    return true;
}

bool DirectDraw::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_control->window() && event->type() == QEvent::WinIdChange && m_active)
        surface();
    // Before Qt shows its backing store on an exposure, where the control's
    // pixels are those of its last repaint: repainted first.
    if (watched == m_watchedWindow && event->type() == QEvent::Expose && m_active)
        m_control->update();
    return QObject::eventFilter(watched, event);
}

bool DirectDraw::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!m_surface || eventType != "xcb_generic_event_t")
        return false;
    std::vector<QRect> unfilled;
    switch (m_surface->event(message, unfilled)) {
    case X11Surface::Event::Other:
    case X11Surface::Event::Cover:
        return false;
    case X11Surface::Event::CoveredNow:
        draw(m_control->rect());
        return false;   // Qt may want to know of the cover as well
    case X11Surface::Event::Scroll:
        break;
    }
    // In window pixels; drawn again in control pixels, rounded outward.
    const int k = m_ratio;
    for (const QRect &d : unfilled) {
        const int left = d.left() / k - m_origin.x(), top = d.top() / k - m_origin.y();
        const int right = (d.right() + k) / k - m_origin.x(), bottom = (d.bottom() + k) / k - m_origin.y();
        draw(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).adjusted(-1, 0, 1, 0));
    }
    return true;
}

} // namespace tavrel
