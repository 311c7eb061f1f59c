/*
 * Folds UTF-8 text one code point at a time. Each decoded code point is looked up in kFoldings by
 * binary search and replaced by up to three code points from its row, or copied unchanged when it
 * has no row.
 */
#include "read/case_folding.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "read/utf8.h"

namespace jet {

namespace {

struct Folding {
    char32_t from;
    std::array<char32_t, 3> to;  // unused places are 0
};

constexpr Folding kFoldings[] = {
#include "case_folding_table.inc"
};

// Appends the folding of one code point.
void appendFolded(std::string& out, char32_t c) {
    // lower_bound requires kFoldings to be sorted by from in ascending order; it returns the first
    // row whose from is not below c, so a match still needs the equality test below.
    const auto row = std::lower_bound(std::begin(kFoldings), std::end(kFoldings), c,
                                      [](const Folding& f, char32_t code) { return f.from < code; });
    if (row == std::end(kFoldings) || row->from != c) {
        utf8::append(out, c);
        return;
    }
    for (const char32_t t : row->to) {
        if (t != 0) utf8::append(out, t);
    }
}

}  // namespace

std::string caseFolded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const std::size_t length = utf8::decode(text, at, c);
        // One undecodable sequence abandons the whole fold and returns the input unchanged, not
        // just the bad bytes.
        if (length == 0) return std::string(text);
        appendFolded(out, c);
        at += length;
    }
    return out;
}

}  // namespace jet
