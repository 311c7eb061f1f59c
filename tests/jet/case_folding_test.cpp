// Names compare alike without regard to case on every build: one table of
// letters beyond ASCII, and the UTF-8 decoder the folding and the index
// keys read text with.
#include <gtest/gtest.h>

#include <string>

#include "jet/table_definition.h"
#include "read/case_folding.h"
#include "read/utf8.h"

namespace {

struct NamePair {
    const char* a;
    const char* b;
    bool equal;
};

const NamePair kNamePairs[] = {
    {"Äpfel", "äpfel", true},
    {"ΣΑΣ", "σας", true},             // final sigma folds as sigma
    {"Straße", "STRASSE", true},      // ß folds to ss
    {"STRAẞE", "straße", true},       // capital sharp s
    {"Ωmega", "ωMEGA", true},
    {"Ǆ", "ǅ", true},                 // title case
    {"Ⅻ", "ⅻ", true},                 // roman numerals
    {"Ｑｕｏｒ", "ｑＵＯＲ", true},   // full width
    {"Жёлтый", "ЖЁЛТЫЙ", true},
    {"Ա", "ա", true},                 // Armenian
    {"Ა", "ა", true},                 // Georgian Mtavruli
    {"ꭰ", "Ꭰ", true},                 // Cherokee folds to its capital
    {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", true},  // Deseret, four bytes
    {"\xE2\x84\xAA", "k", true},      // Kelvin sign
    {"a", "ä", false},
    {"İ", "i", false},                // dotted capital I folds to i and a dot
    {"ß", "s", false},
    {"Æ", "ae", false},
    {"\xC3", "\xC3", true},           // not UTF-8: compared as it stands
    {"\xC3", "\xE3", false},
};

TEST(CaseFolding, NamesBeyondAsciiCompareByUnicodeFullFolding) {
    for (const NamePair& p : kNamePairs) {
        EXPECT_EQ(jet::equalsIgnoringCase(p.a, p.b), p.equal) << p.a << " / " << p.b;
        EXPECT_EQ(jet::equalsIgnoringCase(p.b, p.a), p.equal) << p.b << " / " << p.a;
    }
    EXPECT_EQ(jet::caseFolded("ΜΆΪΟΣ Straße"), "μάϊοσ strasse");
}

struct Decoding {
    std::string bytes;
    std::size_t length;  // 0: not UTF-8
    char32_t codePoint;
};

TEST(Utf8, DecodesStrictly) {
    const Decoding cases[] = {
        {"A", 1, U'A'},
        {"\xC3\xA4", 2, U'ä'},
        {"\xE2\x82\xAC", 3, U'€'},
        {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
        {"\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
        {"\xC0\x80", 0, 0},              // overlong NUL
        {"\xE0\x9F\xBF", 0, 0},          // overlong three bytes
        {"\xED\xA0\x80", 0, 0},          // surrogate
        {"\xF4\x90\x80\x80", 0, 0},      // past U+10FFFF
        {"\xC3", 0, 0},                  // cut short
        {"\xE2\x28\xA1", 0, 0},          // not a continuation
        {"\x80", 0, 0},
    };
    for (const Decoding& c : cases) {
        char32_t got = 0;
        EXPECT_EQ(jet::utf8::decode(c.bytes, 0, got), c.length) << c.bytes;
        if (c.length != 0) {
            EXPECT_EQ(got, c.codePoint) << c.bytes;
            std::string encoded;
            jet::utf8::append(encoded, got);
            EXPECT_EQ(encoded, c.bytes);
        }
    }
}

}  // namespace
