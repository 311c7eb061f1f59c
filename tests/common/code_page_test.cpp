// Windows-1252 and UTF-8, alike on every build: each defined byte both
// ways, and what either side cannot hold refused rather than mangled.
#include "common/code_page.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, ConvertsBothWaysAndRefusesWhatItCannotHold) {
    const struct {
        std::string_view windows1252;
        std::string_view utf8;
    } both[] = {
        {"", ""},
        {"C:\\Data\\CLCDATA\\", "C:\\Data\\CLCDATA\\"},
        {"Ren\xe9 \x80", "Ren\xc3\xa9 \xe2\x82\xac"},
        {"\x9f\xff\xa0", "\xc5\xb8\xc3\xbf\xc2\xa0"},
        {"\x8a\x9a\x8c", "\xc5\xa0\xc5\xa1\xc5\x92"},
    };
    for (const auto& c : both) {
        EXPECT_EQ(common::utf8FromWindows1252(c.windows1252), c.utf8) << c.utf8;
        EXPECT_EQ(common::windows1252FromUtf8(c.utf8), c.windows1252) << c.utf8;
    }
    for (const char* undefined : {"\x81", "\x8d", "\x8f", "\x90", "\x9d", "abc\x81"}) {
        EXPECT_EQ(common::utf8FromWindows1252(undefined), std::nullopt) << "byte of '" << undefined << "'";
    }
    const struct {
        const char* what;
        std::string_view utf8;
    } refused[] = {
        {"a letter beyond the code page", "\xe5\x90\x8d"},
        {"a control character of the upper half", "\xc2\x81"},
        {"no UTF-8", "Ren\xe9"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(common::windows1252FromUtf8(c.utf8), std::nullopt) << c.what;
    }
}

}  // namespace
