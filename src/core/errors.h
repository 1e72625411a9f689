#pragma once
// The errors the program reports to the user. Every message is complete
// without its final full stop: the error report appends it.
#include <stdexcept>
#include <string>

namespace tavrel {

// Base of every error that the application's error report shows.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "'%s' is not a valid integer value"
class ConversionError final : public Error {
public:
    explicit ConversionError(const std::string &text)
        : Error("'" + text + "' is not a valid integer value") {}
};

// "Unable to write to %s", with the full path of the file.
class WriteError final : public Error {
public:
    explicit WriteError(const std::string &path) : Error("Unable to write to " + path) {}
};

// A section picture that cannot be loaded; the message names the file.
class LoadError final : public Error {
public:
    using Error::Error;
};

} // namespace tavrel
