#include "ui/panoramaview.h"

#include "core/controlhit.h"
#include "core/design.h"
#include "ui/widgets.h"

#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace tavrel {

TPanoramaView::TPanoramaView(QWidget *panel)
    : QWidget(panel), m_direct(this, [this](QPainter &p, const QRect &r) { drawSection(p, r); })
{
    m_direct.setFiller([this](QImage &band, const QRect &r) { return copySection(band, r); });
    // Every pixel the view owns is drawn by it: nothing under it is painted.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The cursor follows the pointer between the picture and the bare panel.
    setMouseTracking(true);
    panel->installEventFilter(this);
    setGeometry(placeInPanel());
}

TPanoramaView::~TPanoramaView()
{
    if (m_release.joinable())
        m_release.join();
}

int TPanoramaView::pictureWidth() const
{
    return m_section ? m_section->width() / m_section->scale() : 0;
}

QRect TPanoramaView::placeInPanel() const
{
    const Rect &d = design::saver::Image1.place;
    return QRect(0, d.top, parentWidget() ? parentWidget()->width() : 0, d.height);
}

QRect TPanoramaView::pictureRect() const
{
    const Rect r = pictureInViewport(width(), m_left, pictureWidth());
    return QRect(r.left, 0, r.width, r.height ? height() : 0);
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
    m_columns.clear();
    if (old) {
        try {
            m_release = std::thread([old = std::move(old)]() mutable { old.reset(); });
        } catch (const std::system_error &) {
            // No thread to be had: freed here (the lambda never took it).
        }
    }
    repaintAll();
}

void TPanoramaView::repaintAll()
{
    m_drawPending = true;
    update();
}

void TPanoramaView::setLeft(int left)
{
    if (left == m_left)
        return;
    const int dx = left - m_left;
    const QRect before = pictureRect();
    m_left = left;
    const QRect now = pictureRect();
    follow();
    if (underMouse())   // the picture's end may have passed under the pointer
        updateCursor(m_pointer);
    if (m_drawPending)
        return;   // the repaint on its way draws the new place whole
    if (std::abs(dx) >= width()) {
        repaintAll();
        return;
    }
    // The picture part's pixels move with it, inside it; what changes besides
    // is drawn: the columns uncovered, and the panel where the picture left.
    // Mostly the picture fills the same part before and after: then that is
    // the columns on the side it moved from, with no region built.
    if (before == now && std::abs(dx) < before.width()) {
        const QRect uncovered = dx > 0 ? QRect(before.left(), before.top(), dx, before.height())
                                       : QRect(before.right() + 1 + dx, before.top(), -dx, before.height());
        if (m_direct.scroll(before, dx)) {
            m_direct.draw(uncovered);
        } else {
            scroll(dx, 0, before);
            update(uncovered);
        }
        return;
    }
    const QRegion moved = QRegion(before.translated(dx, 0)) & before;
    const QRegion changed = (QRegion(before) | now) - moved;
    if (m_direct.scroll(before, dx)) {
        for (const QRect &r : changed)
            m_direct.draw(r);
    } else {
        scroll(dx, 0, before);
        update(changed);
    }
}

void TPanoramaView::follow()
{
    const QRect picture = pictureRect();
    if (m_section && picture.width() > 0)
        m_section->follow(picture.x() - m_left, picture.width());
}

void TPanoramaView::paintEvent(QPaintEvent *event)
{
    m_drawPending = false;
    QPainter p(this);
    drawSection(p, event->rect());
}

void TPanoramaView::drawSection(QPainter &p, const QRect &r)
{
    const QRect picture = m_section ? pictureRect() & r : QRect();
    // The panel where the picture does not reach, as the panel paints itself
    // (its colour, and its frame's edge where that lies under the strip).
    for (const QRect &bare : QRegion(r) - picture) {
        const qreal ratio = devicePixelRatioF();
        QImage panel((bare.size() * ratio), QImage::Format_RGB32);
        panel.setDevicePixelRatio(ratio);
        parentWidget()->render(&panel, QPoint(), QRegion(bare.translated(pos())), {});
        p.drawImage(bare.topLeft(), panel);
    }
    if (picture.isEmpty())
        return;
    const int k = m_section->scale();
    const TileGrid &grid = m_section->grid();
    // View column c shows the section's column c - left (scroll positions).
    const int offset = -m_left;
    const TileSpan span = grid.visible((picture.left() + offset) * k, picture.width() * k);
    m_section->ensure(span);
    for (int t = span.first; t <= span.last; ++t) {
        const QImage tile = m_section->tile(t);
        // The tile's columns in this view, in scroll positions; its pixels
        // are `k` to a position, drawn one to one on a screen of that ratio.
        const QRectF target(grid.tileLeft(t) / double(k) - offset, 0, tile.width() / double(k), tile.height() / double(k));
        const QRectF part = target & QRectF(picture);
        if (part.isEmpty())
            continue;
        const QRectF source((part.left() - target.left()) * k, part.top() * k, part.width() * k, part.height() * k);
        p.drawImage(part, tile, source);
    }
}

bool TPanoramaView::copySection(QImage &band, const QRect &r)
{
    if (!m_section || !pictureRect().contains(r))
        return false;
    const int k = m_section->scale();
    if (band.width() != r.width() * k || band.height() != r.height() * k)
        return false;   // the screen's ratio is not the picture's: the painter scales it
    // The section's column at the band's left, and its row at the top.
    return m_columns.copy(*m_section, band, (r.left() - m_left) * k, r.top() * k);
}

void TPanoramaView::setPictureCursor(Qt::CursorShape shape)
{
    m_pictureCursor = shape;
    updateCursor(underMouse() ? m_pointer : QPoint(-1, -1));
}

void TPanoramaView::updateCursor(QPoint at)
{
    // Away from the view the picture's cursor is the one it reports.
    const bool bare = rect().contains(at) && !pictureRect().contains(at);
    const Qt::CursorShape shape =
        bare ? cursorShape(saverCursor(SaverControl::Viewport, PictureCursor::Forbidden)) : m_pictureCursor;
    // Set on the view itself, not left to the window's (the view's shape
    // then holds whatever the window shows), and only when it changes: no
    // look at the cursor (a copy of it) on every tick the pointer rests on
    // the view.
    if (m_setCursor == shape)
        return;
    setCursor(shape);
    m_setCursor = shape;
}

void TPanoramaView::mousePressEvent(QMouseEvent *event)
{
    if (!pictureRect().contains(event->position().toPoint())) {
        event->ignore();   // the bare panel's click
        return;
    }
    m_pressed = event->button() == Qt::LeftButton;
}

void TPanoramaView::mouseReleaseEvent(QMouseEvent *event)
{
    const bool onPicture = pictureRect().contains(event->position().toPoint());
    if (releasedInside(this, event, m_pressed) && onPicture)
        emit clicked();
}

void TPanoramaView::mouseMoveEvent(QMouseEvent *event)
{
    m_pointer = event->position().toPoint();
    updateCursor(m_pointer);
    QWidget::mouseMoveEvent(event);
}

void TPanoramaView::enterEvent(QEnterEvent *event)
{
    m_pointer = event->position().toPoint();
    updateCursor(m_pointer);
    QWidget::enterEvent(event);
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
