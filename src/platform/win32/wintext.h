#pragma once
// UTF-8 inside the program, UTF-16 at every Windows call.
#include <string>
#include <string_view>

namespace tavrel::win {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

} // namespace tavrel::win
