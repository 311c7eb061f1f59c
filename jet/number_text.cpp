#include "jet/number_text.h"

#include <charconv>

namespace jet {

void appendInteger(std::string& out, int64_t value) {
    char text[24];
    auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

void appendUnsigned(std::string& out, uint64_t value) {
    char text[24];
    auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

void appendZeroPadded(std::string& out, int64_t value, int width) {
    char text[24];
    auto result = std::to_chars(text, text + sizeof text, value);
    const char* digits = text;
    if (value < 0) {
        out.push_back('-');
        ++digits;
        --width;
    }
    auto count = static_cast<int>(result.ptr - digits);
    if (count < width) {
        out.append(static_cast<size_t>(width - count), '0');
    }
    out.append(digits, static_cast<size_t>(result.ptr - digits));
}

void appendGeneral(std::string& out, double value, int precision) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general,
                                precision);
    out.append(text, result.ptr);
}

}  // namespace jet
