/*
 * Turns code page bytes into UTF-8 through lookup tables built once, when the page is opened.
 * Every page has a 256-entry table from byte to code point. Double-byte pages also have a
 * 65536-entry table indexed by lead * 256 + second. Page 1252 comes from a built-in table; any
 * other page asks the host converter about every byte and every pair at open, so toUtf8 only does
 * lookups.
 */
#include "read/code_page.h"

#include "jet/error.h"
#include "read/host_code_page.h"
#include "read/text_codec.h"

namespace jet {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr uint16_t kWindows1252 = 1252;

// The characters for bytes 0x80 to 0x9F, indexed by byte minus 0x80.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Windows maps a byte from 0x80 to 0x9F that its code page leaves empty to
// the control character of the same number (as 1252's 0x81 to U+0081);
// glibc's iconv has no character for it.
char32_t unassignedByte(uint8_t byte) { return byte >= 0x80 && byte <= 0x9F ? char32_t{byte} : kReplacement; }

}  // namespace

const CodePage& CodePage::windows1252() {
    // The static local is built once, on the first call, and C++ makes that initialisation
    // thread-safe.
    static const CodePage page = [] {
        CodePage table(kWindows1252);
        for (size_t b = 0; b < table.singles_.size(); ++b) {
            table.singles_[b] = b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : static_cast<char32_t>(b);
        }
        return table;
    }();
    return page;
}

std::unique_ptr<const CodePage> CodePage::open(uint16_t number) {
    // Gives the caller its own copy of the shared 1252 table.
    if (number == kWindows1252) return std::make_unique<const CodePage>(windows1252());
    std::unique_ptr<HostCodePage> host = HostCodePage::open(number);
    if (!host) {
        throw RefusedFormatError("its texts are in code page " + std::to_string(number) +
                                 ", which this system cannot convert");
    }
    auto page = std::unique_ptr<CodePage>(new CodePage(number));
    for (size_t b = 0; b < page->singles_.size(); ++b) {
        const uint8_t byte = static_cast<uint8_t>(b);
        if (host->isLeadByte(byte)) {
            page->singles_[b] = kLeadByte;
            // Only the first lead byte actually grows the vector; later resizes are no-ops.
            // One-byte pages therefore never allocate it.
            page->pairs_.resize(256 * 256, kNoCharacter);
            for (size_t second = 0; second < 256; ++second) {
                const uint8_t pair[] = {byte, static_cast<uint8_t>(second)};
                page->pairs_[b * 256 + second] = host->character(pair).value_or(kNoCharacter);
            }
        } else {
            // A single byte that the host cannot map falls back to unassignedByte: a control
            // character for 0x80 to 0x9F, U+FFFD for any other byte.
            page->singles_[b] = host->character(std::span(&byte, 1)).value_or(unassignedByte(byte));
        }
    }
    return page;
}

void CodePage::toUtf8(std::span<const uint8_t> bytes, std::string& out) const {
    out.clear();
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char32_t single = singles_[bytes[i]];
        if (single != kLeadByte) {
            appendUtf8(out, single);
        } else if (i + 1 < bytes.size() && pairs_[size_t{bytes[i]} * 256 + bytes[i + 1]] != kNoCharacter) {
            appendUtf8(out, pairs_[size_t{bytes[i]} * 256 + bytes[i + 1]]);
            ++i;
        } else {
            appendUtf8(out, kReplacement);  // the next byte is read on its own
        }
    }
}

}  // namespace jet
