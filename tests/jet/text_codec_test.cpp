// Text decoding: code page 1252 (the engine's own table), UTF-16 and Jet 4's compressed form.
#include <gtest/gtest.h>

#include "read/code_page.h"
#include "read/text_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(TextCodec, Cp1252) {
    struct Case {
        Bytes in;
        std::string out;
    };
    const Case cases[] = {
        {{'a', 'B', '1'}, "aB1"},
        {{0x80, 0x9F}, "\u20AC\u0178"},             // euro sign, Y diaeresis
        {{0xA3, 0xE9, 0xFF}, "\u00A3\u00E9\u00FF"},  // pound, e acute, y diaeresis
        {{0x81, 0x8D, 0x8F, 0x90, 0x9D}, "\u0081\u008D\u008F\u0090\u009D"},  // as Windows maps them
        {{0x00, 0x09}, std::string("\0\t", 2)},
    };
    for (const auto& c : cases) {
        std::string out;
        jet::CodePage::windows1252().toUtf8(c.in, out);
        EXPECT_EQ(out, c.out);
    }
}

TEST(TextCodec, Jet4Text) {
    struct Case {
        const char* name;
        Bytes in;
        std::string out;
    };
    const Case cases[] = {
        {"plain UTF-16", {'h', 0, 'i', 0}, "hi"},
        {"surrogate pair", {0x3D, 0xD8, 0x00, 0xDE}, "\U0001F600"},
        {"lone high surrogate", {0x3D, 0xD8, 'a', 0}, "\uFFFDa"},
        {"lone low surrogate", {0x00, 0xDE}, "\uFFFD"},
        {"odd last byte dropped", {'a', 0, 'b'}, "a"},
        {"compressed", {0xFF, 0xFE, 'a', 'b', 'c'}, "abc"},
        {"compressed, then UTF-16, then compressed",
         {0xFF, 0xFE, 'a', 0x00, 0x1F, 0x04, 0x00, 'z'},
         "a\u041Fz"},
        {"compressed ending in UTF-16 mode with an odd byte", {0xFF, 0xFE, 'a', 0x00, 0x41}, "a"},
        {"compressed, high Latin-1", {0xFF, 0xFE, 0xE4, 0xF6}, "\u00E4\u00F6"},
        {"just the mark", {0xFF, 0xFE}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jet::jet4TextToUtf8(c.in, true), c.out) << c.name;
    }
    // Without compression allowed, FF FE is the character U+FEFF.
    EXPECT_EQ(jet::jet4TextToUtf8(Bytes{0xFF, 0xFE, 'a', 0}, false), "\uFEFFa");
}

TEST(TextCodec, Utf8ToUtf16RoundTrip) {
    const std::string texts[] = {"", "plain", "Ä Ω 日本", "\U0001F600 emoji", std::string("a\0b", 3)};
    for (const auto& text : texts) {
        EXPECT_EQ(jet::utf16ToUtf8(jet::utf8ToUtf16(text)), text);
    }
    // Broken UTF-8 becomes U+FFFD rather than garbage.
    EXPECT_EQ(jet::utf16ToUtf8(jet::utf8ToUtf16("a\xC3")), "a\uFFFD");
    EXPECT_EQ(jet::utf16ToUtf8(jet::utf8ToUtf16("\xFF" "b")), "\uFFFDb");
}

// A text beginning with U+FEFF reads back as written wherever the reader
// takes FF FE as the mark of compressed text and wherever it does not.
TEST(TextCodec, TextBeginningWithU_FEFFReadsBackAsWritten) {
    const std::u16string units = u"\uFEFFa\u4E2D";
    const struct {
        bool compressible;
        bool markCounts;
        std::vector<uint8_t> stored;
    } cases[] = {
        {true, true, {0xFF, 0xFE, 0x00, 0xFF, 0xFE, 0x00, 'a', 0x00, 0x2D, 0x4E}},
        {false, true, {0xFF, 0xFE, 0x00, 0xFF, 0xFE, 0x00, 'a', 0x00, 0x2D, 0x4E}},
        {false, false, {0xFF, 0xFE, 'a', 0x00, 0x2D, 0x4E}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.compressible) + std::to_string(c.markCounts));
        std::vector<uint8_t> out;
        ASSERT_TRUE(jet::appendJet4Text(units, c.compressible, c.markCounts, SIZE_MAX, out));
        EXPECT_EQ(out, c.stored);
        EXPECT_EQ(jet::jet4TextToUtf8(out, c.markCounts), "\uFEFFa\u4E2D");
    }
}

}  // namespace
