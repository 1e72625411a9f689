// Compiled into every target that links the file library (an interface source),
// so the core finds its files without a call at start-up.
#include "platform/posixfiles.h"

namespace {

[[maybe_unused]] const bool registered = [] {
    tavrel::FileAccess::registerStandard(tavrel::posixFileAccess());
    return true;
}();

} // namespace
