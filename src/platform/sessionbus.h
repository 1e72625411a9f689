#pragma once
// The user's session bus for the saver's Qt side (keeping the desktop awake,
// hearing the desktop's locker). POSIX only.
#include <QDBusConnection>

#include <optional>

namespace tavrel {

// The session bus when there is one, connected. Without
// DBUS_SESSION_BUS_ADDRESS the bus library would try to start a bus of its own
// for the X display, which would outlive us: only the user's bus socket in
// $XDG_RUNTIME_DIR is tried then.
std::optional<QDBusConnection> sessionBus();

// The same connection again, once sessionBus() has made it.
QDBusConnection bus();

} // namespace tavrel
