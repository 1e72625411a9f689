#pragma once
// Small controls the forms are built from: panels with bevels, picture
// buttons, a tiled background, labels and pictures that report clicks, the
// notes text, and the scroll bar with its end-of-scroll call.
#include <QAbstractButton>
#include <QMouseEvent>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QRawFont>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "core/controlhit.h"
#include "core/design.h"
#include "ui/directdraw.h"

namespace tavrel {

// The forms name the classic desktop fonts; free fonts of the same metrics (or
// the closest style) stand in for them. pixels: the character height.
QFont designFont(const char *family, int pixels, bool bold = false);
QFont designFont(const design::Font &font);
// A design colour; an invalid QColor for none.
QColor designColor(const design::Color &color);
QRect designRect(const Rect &r);
Qt::CursorShape cursorShape(CursorShape shape);

// One of the pictures compiled into the program (`name` as in ":/art/name",
// e.g. "tile.px"); a null pixmap if there is no such picture.
QPixmap artPicture(const QString &name);

// A click is a press and a release inside the same control: true for the
// release that ends one. `pressed` is the control's own flag, set at the press
// of the left button and cleared here.
bool releasedInside(QWidget *w, QMouseEvent *event, bool &pressed);

// A panel: optional outer and inner bevels, a border, a flat colour.
class TPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPanel(QWidget *parent = nullptr);
    void setFrame(const design::PanelFrame &frame);
    void setColor(const QColor &color);
    // Inner area left free by bevels and border, in pixels from each edge.
    int frameInset() const;
signals:
    void clicked();
protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
private:
    design::PanelFrame m_frame;
    bool m_pressed = false;
};

// A label that takes its own clicks (so they never reach the panel under it).
class TClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();
protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
private:
    bool m_pressed = false;
};

// A one-line label that is rewritten often (the position, on every tick):
// paints its own background (the Window colour) and text, with none of a
// QLabel's layout work, and on X11 straight onto the screen as it changes.
class TValueLabel : public QWidget {
    Q_OBJECT
public:
    explicit TValueLabel(const QString &text, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString &text);
protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
private:
    // A number changes on every tick: its digits are drawn as one glyph run
    // from glyphs and places worked out once, without laying the text out
    // again; the pixels are those drawText gives. Any other text is laid out.
    struct Digits {
        bool ready = false, usable = false;
        QRawFont font;
        quint32 glyph[10] = {};
        // From a digit's place to the next one's, by the two digits: the
        // first one's advance and any kerning of the pair.
        qreal step[10][10] = {};
        QPointF origin;   // top-left of the text line in the control
        qreal ascent = 0;
    };
    // One digit drawn alone: its pixels from column `left` to `right` (device
    // pixels, from the whole pixel its place falls in), the rest being the
    // background. Drawn once for each fraction of a pixel a place can fall
    // on: a glyph moved by whole pixels comes out the same. Where no digit's
    // pixels reach into the next one's columns, a number is put together from
    // these with no painter.
    struct Cell {
        int left = 0, right = 0;
        QImage pixels;
    };
    struct Placed {   // a cell at a place: its column 0 is the control's column `at`
        const Cell *cell = nullptr;
        int at = 0;
        int left() const { return at + cell->left; }
        int right() const { return at + cell->right; }
    };
    void prepareDigits();
    bool isNumber(const QString &text);
    void drawText(QPainter &p);
    void drawRun(QPainter &p, const QList<quint32> &glyphs, const QList<QPointF> &places);
    // The x of each digit of a number, as drawText places them.
    void placesOf(const QString &number, std::vector<qreal> &xs) const;
    void clearCells();
    // The digit `d` at `x`, its cell drawn when first needed.
    Placed place(int d, qreal x);
    // The cells of a number's digits, in order; the first `same` digits are
    // those of the shown number, whose cells are taken as they are.
    void cellsOf(const QString &number, std::vector<Placed> &cells, qsizetype same = 0);
    bool fillNumber(QImage &band, const QRect &r);
    QString m_text;
    Digits m_digits;
    QRgb m_background = 0;
    int m_cellRatio = 0;   // device pixels to a control pixel the cells were drawn at
    int m_cellMargin = 0;  // device pixels left of a cell's place in its drawing
    // By the place's 64ths of a pixel and the digit (fraction * 10 + digit),
    // each drawn when first needed.
    static constexpr std::size_t CellCount = 64 * 10;
    std::vector<std::unique_ptr<Cell>> m_cells = std::vector<std::unique_ptr<Cell>>(CellCount);
    std::vector<Placed> m_textCells;   // the text's, where it is a number
    std::vector<Placed> m_nextCells;   // the next text's, while it is set
    std::vector<qreal> m_places;       // the next text's digits' places
    bool m_textPieced = false;   // ... and no two of its digits share a column
    DirectDraw m_direct;
};

// A picture stretched over the control; optional transparent colour.
class TPicture : public TClickLabel {
    Q_OBJECT
public:
    explicit TPicture(QWidget *parent = nullptr);
    void setPicture(const QPixmap &pixmap) { m_pixmap = pixmap; m_scaled = QPixmap(); update(); }
    // Pixels of the colour of the picture's bottom-left pixel are left out.
    void setTransparentFromBottomLeft();
protected:
    void paintEvent(QPaintEvent *event) override;
private:
    QPixmap m_pixmap;
    // The picture scaled to the control once, so that repainting a small part
    // (under a caption that changed) is a plain copy, not a smooth rescale.
    QPixmap m_scaled;
};

// Draws a 100 x 100 tile repeatedly from the top-left corner, cut at the edges.
class TTileImage : public QWidget {
    Q_OBJECT
public:
    explicit TTileImage(QWidget *parent = nullptr);
    void setTile(const QPixmap &tile);
signals:
    void clicked();
protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
private:
    QPixmap m_tile;
    bool m_pressed = false;
};

// A picture button: a raised face with its picture at the top edge, no margin.
class TPictureButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TPictureButton(QWidget *parent = nullptr);
    void setPicture(const QPixmap &pixmap) { m_pixmap = pixmap; update(); }
protected:
    void paintEvent(QPaintEvent *) override;
private:
    QPixmap m_pixmap;
};

// The notes text: read-only; a vertical scroll bar only when the text (down to
// its last line that is not blank) is longer than the panel, which happens
// when a narrow frame wraps many lines; a click in the text reports clicked().
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget *parent = nullptr);
    // Lines of text; in each a tab sets what follows it flush right.
    void setLines(const QStringList &lines);
    // The height the text needs down to its last line that is not blank.
    int textHeight() const;
signals:
    void clicked();
protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
private:
    void fitToWidth();
};

// The horizontal scroll bar. QScrollBar already reports each action while the
// old value is stored (actionTriggered) and each change after it is stored
// (valueChanged); this adds the end-of-scroll call when a key or the mouse
// button is released, and gives the keys the directions a horizontal bar has
// on the desktop: Left, Up and Page Up toward the start, Right, Down and Page
// Down toward the end, Home and End to the two ends.
class TScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit TScrollBar(QWidget *parent = nullptr);
    // The auto-scroll's position. QAbstractSlider::setValue costs far more
    // than the tick's drawing (it builds and sends an accessibility event on
    // every call), and over 31550 positions the handle moves a pixel only
    // every 17 or so: the bar takes the value only when its handle or the
    // arrows at an end would look different, and keeps it otherwise. Until
    // then value() and what accessibility tools read lag behind by less than
    // a pixel of the handle; trueValue() is the position.
    void setShownValue(int value);
    // QAbstractSlider's setValue, from the true position: a kept position is
    // given to the bar first, so a value equal to the one the bar holds, but
    // not to the true position, is not taken as no change.
    void setValue(int value);
    int trueValue() const { return m_pending.value_or(value()); }
    // Gives the bar the kept value: before every event it receives (a press,
    // a key, the wheel, a paint, the focus, a resize act from the true
    // value) and whenever the auto-scroll stops. Code that calls
    // triggerAction itself, past any event, flushes first.
    void flushValue();
signals:
    void endScroll();
protected:
    bool event(QEvent *event) override;
    // A change of value repaints the bar only when the handle moves on screen,
    // and then only where it was and where it is: over 31550 positions a pixel
    // of the bar stands for some 17 of them, and the auto-scroll changes the
    // value on every tick. Where it can, the move is drawn straight into the
    // window (DirectDraw), past Qt's repaint cycle and its round trip to the
    // X server; while the mouse is over the bar or holds it, Qt repaints it,
    // since only Qt knows which part it shows lit. Reaching or leaving an end
    // of the range repaints the arrows too.
    void sliderChange(SliderChange change) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
public:
    // The handle's place for `value`: as the style computes it, and as the
    // bar finds it on each change of value (from the style's places at the two
    // ends of the range, without asking the style again).
    QRect styleHandle(int value) const;
    QRect handleAt(int value);
    // The bar with its handle at `value` as the style draws it, and as a move
    // of the handle puts it together (null where it leaves that to the style).
    QImage styleBar(int value);
    QImage piecedBar(int value);
private:
    // The bar as Qt paints it, or with the handle at `value`, or only some of
    // its parts.
    void drawBar(QPainter &p, std::optional<int> value = {}, QStyle::SubControls parts = QStyle::SC_All);
    // A moved handle is put together from two pictures drawn once: the bar
    // without its handle, and the handle with the margin round it, from a
    // drawing with the handle in the middle. Used only where that gives, at
    // several places along the bar, exactly the pixels the style draws.
    bool fillMove(QImage &band, const QRect &r, int value);
    // Elsewhere the style draws all of the bar as Qt paints it, and `band`
    // takes its part `r`: a drawing clipped to the band would differ.
    bool fillFromWhole(QImage &band, const QRect &r);
    void preparePieces();
    // Fills `band` with the part `r` of the bar with its handle at `handle`.
    void composeAt(QImage &band, const QRect &r, const QRect &handle) const;
    enum class Pieces { Unknown, Usable, Unusable };
    Pieces m_pieces = Pieces::Unknown;   // Unknown again whenever the bar is mapped again
    QImage m_groove;          // the whole bar without the handle, device pixels
    QImage m_whole;           // the whole bar, where the pieces cannot serve (fillFromWhole)
    QImage m_handlePiece;     // the handle and HandleMargin columns each side, device pixels
    QRect m_pieceHandle;      // where the handle was in that drawing
    static constexpr int HandleMargin = 1;    // the style shades a column each side of the handle
    static constexpr int EndClearance = 3;    // pixels of travel from an end left to the style
    // The first value whose handle has travelled `travelled` pixels.
    int valueAt(int travelled) const;
    // The ends of the range `value` is at: 1 the minimum, 2 the maximum.
    int endsAt(int value) const { return (value <= minimum() ? 1 : 0) | (value >= maximum() ? 2 : 0); }
    std::optional<int> m_pending;   // a value setShownValue kept from the bar, not yet flushed
    bool m_flushing = false;        // flushValue is giving the bar the kept value
    QRect m_paintedHandle;   // the handle as the last repaint drew it
    int m_paintedEnds = -1;  // the ends of the range the value was at then: 1 the minimum, 2 the maximum
    DirectDraw m_direct;
    bool m_mapped = false;   // m_linear, m_first, m_span are current
    bool m_linear = true;    // left to right: the handle's place follows from m_first and m_span
    QRect m_first;           // the handle at the minimum
    int m_span = 0;          // how far it travels to the maximum
};

} // namespace tavrel
