#pragma once
// Keeps a Wayland compositor from going idle (blanking, locking, running its
// idle commands) while a window is shown, through the idle-inhibit protocol
// (zwp_idle_inhibit_manager_v1) on the window's own surface: the compositor
// honours it while that surface is visible. Only on Qt's Wayland platform and
// where the compositor offers the protocol; otherwise nothing is made.
#include <memory>

class QWindow;

namespace tavrel {

class WaylandIdleInhibit final {
public:
    // The compositor's inhibit manager on Qt's own connection, or nullptr when
    // the platform is not Wayland, Qt gives no display, the compositor has no
    // such global, or the program was built without Wayland.
    static std::unique_ptr<WaylandIdleInhibit> connect();
    ~WaylandIdleInhibit();
    WaylandIdleInhibit(const WaylandIdleInhibit &) = delete;
    WaylandIdleInhibit &operator=(const WaylandIdleInhibit &) = delete;

    // Inhibits on `window`'s surface (replacing an earlier inhibition); false
    // when the window has no Wayland surface now (not shown, or not Qt's).
    bool inhibit(QWindow *window);
    // Hands the inhibition back; nothing when none is held.
    void release();

    struct State;

private:
    explicit WaylandIdleInhibit(std::unique_ptr<State> state);
    std::unique_ptr<State> d;
};

} // namespace tavrel
