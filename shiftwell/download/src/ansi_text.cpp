/*
 * Converts text in Windows code page 1252 to UTF-8. Bytes below 0x80 are copied, 0x80 to 0x9F go
 * through the table, and 0xA0 to 0xFF keep their own value as the code point.
 */
#include "shiftwell/download/ansi_text.h"

namespace shiftwell::download {
namespace {

// Code points of 0x80..0x9F in code page 1252; the five unassigned bytes
// keep their own value, as Windows maps them.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes one, two or three UTF-8 bytes; three are enough because every value passed here is below
// 0x10000. For example, 0xE9 becomes 0xC3 0xA9.
void appendUtf8(std::string& text, char32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string ansiText(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    // Each input byte gives at least one output byte, so this reservation is a lower bound.
    text.reserve(bytes.size());
    for (const std::uint8_t b : bytes) {
        appendUtf8(text, b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : char32_t{b});
    }
    return text;
}

}  // namespace shiftwell::download
