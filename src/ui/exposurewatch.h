#pragma once
// Whether anybody can see a window, from every source that tells it: Qt's
// exposure of the window (unmapped or minimised on X11; on Wayland the
// compositor no longer asking for frames: the output off, a lock screen over
// it) and, on X11, the X server's word on covers and on its own blanking
// (platform/x11visibility.h). Starts as seen; tells only of changes.
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;
class QWindow;

namespace tavrel {

class X11Visibility;

class ExposureWatch final : public QObject {
public:
    ExposureWatch(QWidget *window, std::function<void(bool seen)> changed);
    ~ExposureWatch() override;

    // Follows the widget's native window; called again when it has a new one.
    void attach();
    bool seen() const { return m_seen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();
    QWidget *m_widget;
    std::function<void(bool)> m_changed;
    QPointer<QWindow> m_window;
    std::unique_ptr<X11Visibility> m_x11;
    bool m_exposed = true;   // as Qt last said
    bool m_seen = true;
};

} // namespace tavrel
