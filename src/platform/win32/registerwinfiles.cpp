// Compiled into every Windows target that links the file library (an interface
// source), so the core finds its files without a call at start-up.
#include "platform/win32/winfiles.h"

namespace {

[[maybe_unused]] const bool registered = [] {
    tavrel::FileAccess::registerStandard(tavrel::winFileAccess());
    return true;
}();

} // namespace
