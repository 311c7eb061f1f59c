// A failure while reading or converting the yield file: the line it
// happened in (from 1; 0 when it concerns the file as a whole) and its cause.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace accruon {

class YieldFileError : public std::runtime_error {
public:
    YieldFileError(std::size_t line, const std::string& cause)
        : std::runtime_error(cause), line_(line) {}

    std::size_t line() const noexcept { return line_; }
    std::string cause() const { return what(); }

private:
    std::size_t line_;
};

}  // namespace accruon
