#pragma once
// The desktop shortcut of the settings dialog: the facts its plan is made
// from (core/shortcutplan.h), and the writer of the planned file. One header,
// two implementations: shortcut.cpp (POSIX: a freedesktop launcher) and
// win32/shortcut.cpp (Windows: a shell link).
#include "core/shortcutplan.h"

namespace tavrel {

// The running program's full path and the user's desktop folder, in this
// system's shortcut format.
ShortcutFacts shortcutFacts();

// Writes the planned shortcut, replacing an older one of that name.
// POSIX: the launcher text (core/desktopentry.h) into plan.folder, made when
// needed, replaced in one step, executable (0755 as the umask allows; a
// symbolic link in its place is replaced, never followed); then the file
// manager is asked to trust it ("gio set ... metadata::trusted true", where
// gio exists; its outcome is not awaited). Throws Error when plan.target names
// no regular file (the program file was removed).
// Windows: a shell link with the plan's target, arguments, working folder and
// icon.
// Throws WriteError naming plan.path when the file cannot be written.
void writeShortcut(const ShortcutPlan &plan);

} // namespace tavrel
