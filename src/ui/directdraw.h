#pragma once
// Drawing a control that changes on every tick (the scrolling panorama, the
// position under it) straight into its window on X11 (see
// platform/x11surface.h), past Qt's repaint cycle: a tick then costs one copy
// on the X server's side and the few columns it uncovers, with no round trip
// to the server and no walk over the window's controls.
//
// Qt still paints the control as any other (its paint event calls the same
// drawing function), into the window's backing store; the direct drawing
// leaves that copy behind, so when the window is exposed the control is
// marked for repainting before Qt shows the backing store. Where a control of
// the window lies over part of this one, direct drawing keeps off it; a
// scroll under such a control is left to Qt. Where that cannot be (not on
// X11, a fractional device pixel ratio, a window whose pixels are of another
// form), everything goes through Qt.
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QRect>
#include <QRegion>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QWidget;

namespace tavrel {

class X11Surface;

class DirectDraw final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Draws `r` of the control (its coordinates) with the painter given, whose
    // clip is `r`; everything in `r` must be painted.
    using Painter = std::function<void(QPainter &painter, const QRect &r)>;
    DirectDraw(QWidget *control, Painter draw);
    // Optional: fills the band picture for `r` (its device pixels, the whole
    // of it) by copying pixels, without a painter; false when it cannot for
    // this `r`, and the painter draws it instead. Both must give the same
    // pixels: a plain copy costs a fraction of a painter's set-up.
    using Filler = std::function<bool(QImage &band, const QRect &r)>;
    void setFiller(Filler fill) { m_fill = std::move(fill); }
    // Only where a control pixel is a device pixel; elsewhere draw() says no.
    void setRatioOneOnly() { m_ratioOneOnly = true; }
    ~DirectDraw() override;

    // The control may be drawn straight into its window.
    bool active() const { return m_active; }
    // Device pixels to a control pixel at the last drawing; 0 before one.
    int ratio() const { return m_surface ? m_ratio : 0; }
    // Draws `r` now, where the control shows. False when it cannot now (no
    // window yet, or drawing straight is off): the caller asks for a repaint.
    bool draw(const QRect &r);
    // Moves the shown pixels in `area` `dx` to the side, inside `area`; what
    // that leaves to draw is the caller's. False as for draw(), and when a
    // control lies over part of `area`.
    bool scroll(const QRect &area, int dx);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    X11Surface *surface();
    // The surface to draw with now, the control's ratio and place noted; null
    // when drawing straight is off or the control is not shown.
    X11Surface *ready();
    // The control's rectangle less what the window's controls stacked over it
    // cover, in its coordinates; kept until a control is shown, hidden,
    // moved, resized or restacked.
    const QRegion &shown();
    X11Surface *m_ready = nullptr;   // what ready() found, until the layout changes
    std::uint64_t m_readyGeneration = 0;
    bool m_readyValid = false;
    QRegion m_shown;
    std::vector<QRect> m_shownRects;   // m_shown's rectangles
    std::uint64_t m_shownGeneration = 0;
    bool m_shownValid = false;

    QWidget *m_control;
    Painter m_draw;
    Filler m_fill;
    bool m_active = false;
    bool m_ratioOneOnly = false;
    int m_ratio = 1;   // device pixels to a control pixel, at the last draw
    QPoint m_origin;   // the control's top-left in its window, at the last draw
    std::unique_ptr<X11Surface> m_surface;
    unsigned long long m_window = 0;   // the window m_surface draws into
    QObject *m_watchedWindow = nullptr;   // whose exposures mark the control for repainting
    bool m_unsent = false;   // requests wait in the connection's buffer
    // The pixels of one band. A picture keeps its paint engine from one
    // drawing to the next, and a tick draws bands of the same few sizes: the
    // last few are kept, so a tick makes no picture and no engine.
    QImage &bandImage(int width, int height);
    static constexpr std::size_t BandBytes = 256 * 1024;
    static constexpr std::size_t KeptBands = 4;
    std::vector<QImage> m_bands;   // most recently used last
};

} // namespace tavrel
