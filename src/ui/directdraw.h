#pragma once
// A control that draws itself straight onto its own X window (see
// platform/x11surface.h) instead of through Qt's backing store: for the two
// controls that change on every tick. Where that cannot be (not on X11, a
// fractional device pixel ratio, a window whose pixels are of another form),
// the control paints as any other.
//
// The control keeps Qt's paint event for everything else: a paint event draws
// the whole control anew (it comes for an exposure, a resize or a new picture,
// and drawing all of it also mends any scroll that moved pixels not yet drawn).
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QRect>
#include <QtGlobal>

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
    ~DirectDraw() override;

    // The control draws straight onto the screen (its paintEngine() is null).
    bool active() const { return m_active; }
    // From the control's paint event: draws all of it. Where its window turns
    // out not to take the pixels, drawing straight is given up and the control
    // repaints as any other.
    void paintAll();
    // Draws `r` now. False when it cannot now (window not there yet): the
    // caller asks for a repaint instead.
    bool draw(const QRect &r);
    // Moves the shown pixels in `area` `dx` to the side, inside `area`; what
    // that leaves to draw is the caller's. False as for draw().
    bool scroll(const QRect &area, int dx);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    X11Surface *surface();
    void giveUp();
    void drawn();

    QWidget *m_control;
    Painter m_draw;
    bool m_active = false;
    int m_ratio = 1;   // device pixels to a control pixel
    std::unique_ptr<X11Surface> m_surface;
    unsigned long long m_window = 0;   // the window m_surface draws into
    bool m_unsent = false;   // requests wait in the connection's buffer
    static constexpr std::size_t BandBytes = 256 * 1024;
    std::vector<uchar> m_buffer;   // the pixels of one band
};

} // namespace tavrel
