#pragma once
#include <string>

namespace tavrel {

// True when the desktop names a default application for web pages
// (xdg-mime's answer for text/html is not empty). Asks with a 2 s limit.
bool hasHtmlHandler();

// Hands a web or mail address to the desktop's default application; the
// outcome is not examined.
void openUrl(const std::string &url);

} // namespace tavrel
