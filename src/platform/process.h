#pragma once
// Starting helper programs as argument lists, never through a shell. The
// children get /dev/null as standard input and output and inherit no
// close-on-exec descriptor (among them the single-instance lock).
#include <optional>
#include <string>
#include <vector>

namespace tavrel {

// The full path of `program` found in $PATH (or `program` itself when it
// holds a "/" and is executable); empty when there is none.
std::string findInPath(const std::string &program);

// Starts argv[0] (looked up in $PATH) with the arguments, detached: it is not
// our child, so it needs no waiting and leaves no zombie. False when the
// program is not found or cannot be started.
bool startDetached(const std::vector<std::string> &argv);

// Runs argv[0] and returns what it printed on standard output, or nothing
// when it is not found, fails, or runs longer than `timeoutMs` (then it is
// killed).
std::optional<std::string> runAndCapture(const std::vector<std::string> &argv, int timeoutMs);

} // namespace tavrel
