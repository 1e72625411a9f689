#pragma once
#include <string>

namespace tavrel {

// Registers `scrPath` with xscreensaver as the current display mode: edits
// ~/.xscreensaver (made when missing; replaced in one step, so a failed write
// leaves it as it was) and then opens xscreensaver's settings window
// (xscreensaver-settings, or xscreensaver-demo where that is the name)
// without waiting for it. Throws WriteError when the file cannot be written,
// and Error when an existing file cannot be read or the path cannot be
// registered.
void installScreenSaver(const std::string &scrPath);

// The xscreensaver file installScreenSaver edits: $HOME/.xscreensaver.
std::string xscreensaverFilePath();

// True when `path` names a regular file (a symlink to one counts).
bool scrFileExists(const std::string &path);

} // namespace tavrel
