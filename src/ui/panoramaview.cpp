#include "ui/panoramaview.h"

#include "core/controlhit.h"
#include "ui/widgets.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <system_error>
#include <utility>

namespace tavrel {

TPanoramaView::TPanoramaView(QWidget *panel)
    : QWidget(panel), m_direct(this, [this](QPainter &p, const QRect &r) { drawSection(p, r); })
{
    // The tiles cover every pixel the view owns: nothing under it is painted.
    setAttribute(Qt::WA_OpaquePaintEvent);
    panel->installEventFilter(this);
    setGeometry(placeInPanel());
}

int TPanoramaView::pictureWidth() const
{
    return m_section ? m_section->width() / m_section->scale() : 0;
}

QRect TPanoramaView::placeInPanel() const
{
    const int panelWidth = parentWidget() ? parentWidget()->width() : 0;
    const Rect r = pictureInViewport(panelWidth, m_left, pictureWidth());
    return QRect(r.left, r.top, r.width, r.height);
}

TPanoramaView::~TPanoramaView()
{
    if (m_release.joinable())
        m_release.join();
}

void TPanoramaView::setSection(std::unique_ptr<SectionTiles> section)
{
    // The old section's tiles go with it, freed on a thread of their own:
    // giving back a few dozen blocks of memory (and waiting for a pass still
    // decoding) takes milliseconds the switch should not wait for. The new
    // one holds the tiles of the view it was opened for; the left edge set
    // after the load moves on from there.
    if (m_release.joinable())
        m_release.join();   // sections switch seconds apart: long finished
    std::unique_ptr<SectionTiles> old = std::exchange(m_section, std::move(section));
    if (old) {
        try {
            m_release = std::thread([old = std::move(old)]() mutable { old.reset(); });
        } catch (const std::system_error &) {
            // No thread to be had: freed here (the lambda never took it).
        }
    }
    setGeometry(placeInPanel());
    update();
}

void TPanoramaView::setLeft(int left)
{
    if (left == m_left)
        return;
    const int dx = left - m_left;
    m_left = left;
    const QRect place = placeInPanel();
    follow();
    if (place != geometry()) {
        setGeometry(place);
        update();
    } else if (m_direct.active()) {
        if (!m_direct.scroll(dx))
            update();
    } else if (std::abs(dx) < width()) {
        scroll(dx, 0);   // moves the shown pixels; only the uncovered columns are painted
    } else {
        update();
    }
}

void TPanoramaView::follow()
{
    if (m_section && width() > 0)
        m_section->follow(x() - m_left, width());
}

QPaintEngine *TPanoramaView::paintEngine() const
{
    return m_direct.active() ? nullptr : QWidget::paintEngine();
}

void TPanoramaView::paintEvent(QPaintEvent *event)
{
    if (m_direct.active()) {
        m_direct.paintAll();
        return;
    }
    QPainter p(this);
    drawSection(p, event->rect());
}

void TPanoramaView::drawSection(QPainter &p, const QRect &r)
{
    if (!m_section) {
        p.fillRect(r, palette().color(QPalette::Window));
        return;
    }
    const int k = m_section->scale();
    const TileGrid &grid = m_section->grid();
    // Widget column c shows the section's column c + offset (scroll positions).
    const int offset = x() - m_left;
    const TileSpan span = grid.visible((r.left() + offset) * k, r.width() * k);
    m_section->ensure(span);
    for (int t = span.first; t <= span.last; ++t) {
        const QImage tile = m_section->tile(t);
        // The tile's columns in this widget, in scroll positions; its pixels
        // are `k` to a position, drawn one to one on a screen of that ratio.
        const QRectF target(grid.tileLeft(t) / double(k) - offset, 0, tile.width() / double(k), tile.height() / double(k));
        const QRectF part = target & QRectF(r);
        if (part.isEmpty())
            continue;
        const QRectF source((part.left() - target.left()) * k, part.top() * k, part.width() * k, part.height() * k);
        p.drawImage(part, tile, source);
    }
}

void TPanoramaView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
}

void TPanoramaView::mouseReleaseEvent(QMouseEvent *event)
{
    if (releasedInside(this, event, m_pressed))
        emit clicked();
}

bool TPanoramaView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(placeInPanel());
        follow();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tavrel
