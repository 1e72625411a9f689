#pragma once
// The application's error report: one place that shows what leaves a handler.
// A critical message box titled with the application title, the message with a
// full stop appended. Tests (and the modes that run inside another program's
// window, where no box may appear) replace the box with a sink.
#include <QString>
#include <exception>
#include <functional>

namespace tavrel {

inline const char *const ApplicationTitle = "Tavrel.";

namespace ErrorReport {

using Sink = std::function<void(const QString &message)>;

// message: without the full stop; the report appends it.
void report(const QString &message);
// Replaces the message box; an empty sink restores it. Returns the previous sink.
Sink setSink(Sink sink);

// Runs a handler; an exception that leaves it is reported and swallowed, so the
// handler stops at the point of the error and the program carries on.
// Returns whether the handler ran to its end.
template <typename F>
bool guarded(F &&handler) {
    try {
        handler();
        return true;
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace ErrorReport
} // namespace tavrel
