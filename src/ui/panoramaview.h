#pragma once
// The panorama's picture in its panel: a strip across the panel, 297 pixels
// tall, showing the loaded section where the section reaches (the picture
// part) and the panel itself where it does not. The section's left edge moves
// relative to the panel; the shown pixels move (on X11 by the X server itself,
// see DirectDraw) and only what that uncovers is drawn, from the section's
// decoded tiles. The tiles held follow what is shown.
//
// The strip keeps its place and size while the picture moves, so a tick never
// moves or resizes a control; it acts as the picture only over the picture
// part: a click elsewhere goes to the panel under it, and the cursor there is
// the panel's.
#include "platform/sectiontiles.h"
#include "ui/columncache.h"
#include "ui/directdraw.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <thread>

namespace tavrel {

class TPanoramaView final : public QWidget {
    Q_OBJECT
public:

    explicit TPanoramaView(QWidget *panel);
    ~TPanoramaView() override;
    // A new section picture (null: none); the left edge stays.
    void setSection(std::unique_ptr<SectionTiles> section);
    SectionTiles *section() const { return m_section.get(); }
    // The section's left edge, in the panel's coordinates (0 or less while it
    // scrolls).
    void setLeft(int left);
    int left() const { return m_left; }
    // The section's width in scroll positions (0: none).
    int pictureWidth() const;
    // Where the picture is shown, in the view's coordinates (empty: nowhere).
    QRect pictureRect() const;
    // Whether a tick draws straight into the window (on X11).
    bool drawsStraight() const { return m_direct.active(); }
    // The cursor over the picture part.
    void setPictureCursor(Qt::CursorShape shape);
    int Tag = 0;   // SectionFlag: 0 section A or none, 1 section B
signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The strip's place in the panel: across the panel's width.
    QRect placeInPanel() const;
    void follow();
    // Draws `r` of the view: the section's tiles over the picture part, the
    // panel's own pixels elsewhere.
    void drawSection(QPainter &p, const QRect &r);
    // drawSection's pixels for a part of the picture drawn one to one (the
    // screen's ratio is the picture's), copied from the tiles through the
    // columns held ahead of the view; false for anything else.
    bool copySection(QImage &band, const QRect &r);
    // Repaints all of the view soon (nothing moves the shown pixels until then).
    void repaintAll();
    void updateCursor(QPoint at);

    std::unique_ptr<SectionTiles> m_section;
    std::thread m_release;   // frees a section let go of
    int m_left = 0;
    bool m_pressed = false;
    bool m_drawPending = false;   // a repaint of all of the view is on its way
    Qt::CursorShape m_pictureCursor = Qt::ArrowCursor;
    std::optional<Qt::CursorShape> m_setCursor;   // the shape updateCursor set on the view
    // Where the pointer last moved over the view (asking the X server where
    // it is would cost a round trip on every tick).
    QPoint m_pointer{-1, -1};
    ColumnCache m_columns;   // the section's columns next in the scroll direction
    DirectDraw m_direct;
};

} // namespace tavrel
