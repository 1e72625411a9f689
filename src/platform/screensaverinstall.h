#pragma once
#include <string>

namespace tavrel {

// Hands `scrPath` to the screen-saver daemon installed here (found in $PATH):
// registers it with xscreensaver as the current display mode, by editing
// ~/.xscreensaver (made when missing; replaced in one step, so a failed write
// leaves it as it was), then opens the settings window of xscreensaver, or of
// mate-screensaver or xfce4-screensaver (which list the saver from the
// installed desktop entry), without waiting for it. Returns false, having
// written nothing, when no supported daemon is installed.
// Throws WriteError when a file cannot be written, and Error when an existing
// file cannot be read or the path cannot be registered.
bool installScreenSaver(const std::string &scrPath);

// The xscreensaver file installScreenSaver edits: $HOME/.xscreensaver.
std::string xscreensaverFilePath();

// True when `path` names a regular file (a symlink to one counts).
bool scrFileExists(const std::string &path);

} // namespace tavrel
