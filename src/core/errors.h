#pragma once
// The errors the program reports to the user. Every message is complete
// without its final full stop: the error report appends it.
#include <cstddef>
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

// "Unable to read %s", with the full path: a regular file that is there but
// cannot be read (no permission, an I/O error).
class ReadError final : public Error {
public:
    explicit ReadError(const std::string &path) : Error("Unable to read " + path) {}
};

// A file far larger than any file of its kind the program writes: it is neither
// read nor replaced, so nothing in it is lost.
class FileTooLargeError final : public Error {
public:
    FileTooLargeError(const std::string &path, std::size_t limit)
        : Error("Unable to read " + path + ": the file is larger than " + sizeText(limit)
                + ", far more than such a file holds; it is left as it is") {}

private:
    static std::string sizeText(std::size_t bytes)
    {
        if (bytes % (1024 * 1024) == 0)
            return std::to_string(bytes / (1024 * 1024)) + " MiB";
        if (bytes % 1024 == 0)
            return std::to_string(bytes / 1024) + " KiB";
        return std::to_string(bytes) + " bytes";
    }
};

// A section picture that cannot be loaded; the message names the file.
class LoadError final : public Error {
public:
    using Error::Error;
};

} // namespace tavrel
