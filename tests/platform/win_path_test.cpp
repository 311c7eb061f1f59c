#include "platform/win_path.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

WinPath currentDirOf(char drive) {
    if (drive == 'C') return WinPath{'C', {"Upgrade", "Work"}};
    return WinPath{drive, {}};
}

std::string parse(std::string_view path) {
    auto p = parseWinPath(path, 'C', currentDirOf);
    return p ? p->text() : "<invalid>";
}

TEST(WinPath, ParsesEveryFormAgainstTheCurrentDirectory) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:\\Program Files\\Quorvanta", "C:\\Program Files\\Quorvanta"},
        {"c:\\data\\", "C:\\data"},
        {"D:\\", "D:\\"},
        {"D:", "D:\\"},
        {"C:Notes.txt", "C:\\Upgrade\\Work\\Notes.txt"},
        {"Notes.txt", "C:\\Upgrade\\Work\\Notes.txt"},
        {"..\\Other", "C:\\Upgrade\\Other"},
        {"..\\..\\..\\..\\x", "C:\\x"},
        {"\\Data\\CLCDATA", "C:\\Data\\CLCDATA"},
        {"D:/Trading/Stocks", "D:\\Trading\\Stocks"},
        {"C:\\a\\.\\b\\\\c", "C:\\a\\b\\c"},
        {"C:\\Quorvanta. ", "C:\\Quorvanta"},
        {"C:\\x\\*.", "C:\\x\\*."},
        {"C:\\x\\*.Gbl", "C:\\x\\*.Gbl"},
        {"", "<invalid>"},
        {"\\\\server\\share", "<invalid>"},
        {"1:\\x", "<invalid>"},
        {"C:\\a|b", "<invalid>"},
        {"C:\\a\"b", "<invalid>"},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.in), c.out) << c.in;
}

TEST(WinPath, FoldsLetterCaseAsWindowsComparesNames) {
    EXPECT_EQ(foldCase("QuorVanta.EXE"), "quorvanta.exe");
    EXPECT_EQ(foldCase("ÄÖÜ×"), "äöü×");
    EXPECT_TRUE(equalsNoCase("Q_IDX1.BTR", "q_idx1.btr"));
    EXPECT_TRUE(equalsNoCase("Ärger", "ärger"));
    EXPECT_FALSE(equalsNoCase("a_", "A\x7f"));
    EXPECT_FALSE(equalsNoCase("@", "`"));  // differ only in bit 0x20 but are no letters
    EXPECT_TRUE(containsNoCase("c:\\PROGRAM FILES\\x", "C:\\Program Files"));
    EXPECT_FALSE(containsNoCase("D:\\Trading", "C:\\Program Files"));
}

TEST(WinPath, FoldsEveryAlphabetByUnicodeSimpleCaseFolding) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"ωMEGA", "Ωmega", true},                  // Greek
        {"ΣΊΣΥΦΟΣ", "σίσυφος", true},              // final and plain sigma alike
        {"ΣΊΣΥΦΟΣ", "σίσυφοσ", true},
        {"МОСКВА", "москва", true},                // Cyrillic
        {"ԱՐԱՐԱՏ", "արարատ", true},                // Armenian
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", true},  // Deseret, four bytes each: U+10400, U+10428
        {"\xE1\xBA\x9E", "ß", true},             // capital sharp s U+1E9E folds to one letter
        {"ß", "ss", false},                         // no full folding: one letter stays one letter
        {"ᾈ", "ᾀ", true},                           // Greek with prosgegrammeni
        {"\xE2\x84\xAA", "k", true},             // Kelvin sign U+212A
        {"İ", "i", false},                          // Turkic dotted capital I is no i
        {"ı", "I", false},                          // nor the dotless small i an I
        {"ÄÖÜ×", "äöü×", true},
        {"Ø", "ø", true},
        {"a\xFF", "A\xFF", true},                  // a byte that is no UTF-8 stays as it is
        {"a\xFF", "a\xFE", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(equalsNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(foldCase(c.a) == foldCase(c.b), c.equal) << c.a << " / " << c.b;
    }
    EXPECT_EQ(foldCase("D:\\Trading\\ΩMEGA"), "d:\\trading\\ωmega");
}

// The letters beyond ASCII where a folding rule is most easily wrong; both
// builds give these answers from one compiled-in table.
TEST(WinPath, FoldsLettersBeyondAsciiAlikeOnEveryBuild) {
    struct Case {
        const char* text;
        const char* folded;
    } cases[] = {
        {"ÀÉÎÕÜÝÞ", "àéîõüýþ"},          // Latin-1
        {"Ÿ", "ÿ"},                      // U+0178, whose small letter lies in Latin-1
        {"µ", "μ"},                      // the micro sign folds to the Greek mu
        {"ŁŐŒŠŽ", "łőœšž"},              // Latin Extended-A
        {"Ǆǅǆ", "ǆǆǆ"},                  // Latin Extended-B: capital, title and small dž
        {"Ǳ", "ǳ"},
        {"ſ", "s"},                      // long s
        {"İ", "İ"},                      // Turkish dotted capital I stays as it is
        {"ı", "ı"},                      // and so does the dotless small i
        {"ß", "ß"},                      // sharp s: no full folding to "ss"
        {"ẞ", "ß"},                      // capital sharp s
        {"\xE2\x84\xAA", "k"},        // Kelvin sign
        {"\xE2\x84\xA6", "ω"},        // Ohm sign
        {"\xE2\x84\xAB", "å"},        // Angstrom sign
        {"ΑΒΓΔΣς", "αβγδσσ"},            // Greek, final sigma as sigma
        {"ΆΈΉΊΌΎΏ", "άέήίόύώ"},          // Greek with tonos
        {"ЁЖЩЯ", "ёжщя"},                // Cyrillic
        {"ЀЂЄЇЉЊЋЏ", "ѐђєїљњћџ"},
        {"ԱՐՏ", "արտ"},                  // Armenian
        {"ႠႡ", "ⴀⴁ"},                    // Georgian capitals
        {"\xEA\xAD\xB0", "\xE1\x8E\xA0"},  // Cherokee small U+AB70 folds to its capital U+13A0
        {"Ⓐ", "ⓐ"},                      // circled letters
        {"Ｑ", "ｑ"},                    // fullwidth
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // Deseret beyond the BMP
        {"日本語", "日本語"},              // no case at all
        {"\xC0\x80\xED\xA0\x80\xF4\x90\x80\x80", "\xC0\x80\xED\xA0\x80\xF4\x90\x80\x80"},  // no UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(foldCase(c.text), c.folded) << c.text;
}

TEST(WinPath, TrimsBlanksOnly) {
    EXPECT_EQ(trimBlanks("  D:\\Trading \t "), "D:\\Trading \t");
    EXPECT_EQ(trimTrailingBlanks("  x  "), "  x");
}

}  // namespace
}  // namespace platform
