#include "accruon/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accruon/yield_file_error.h"
#include "test_support/temp_folder.h"

namespace accruon {
namespace {

using testsupport::TempFolder;

std::vector<std::string> readAll(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    LineReader reader(file);
    std::string_view line;
    while (reader.next(line)) lines.emplace_back(line);
    return lines;
}

struct LinesCase {
    std::string content;
    std::vector<std::string> lines;
};

TEST(LineReader, EndsLinesAtCrLfCrOrLfAndCountsThemAlike) {
    const LinesCase cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},          // no line end after the last line
        {"a\rb\r", {"a", "b"}},          // CR alone
        {"a\nb\n", {"a", "b"}},          // LF alone
        {"a\r\n\r\nb", {"a", "", "b"}},  // an empty line
        {"\r\n", {""}},
        {"\r", {""}},
        {"a\n\r", {"a", ""}},  // LF then CR: two line ends
        {"a\r\r\n", {"a", ""}},
        {"x,1\r\ny 2", {"x,1", "y 2"}},
    };
    TempFolder folder;
    for (const LinesCase& c : cases) {
        const auto file = folder.write("lines.txt", c.content);
        EXPECT_EQ(readAll(file), c.lines) << "content of " << c.content.size() << " bytes";
        EXPECT_EQ(countLines(file), c.lines.size()) << "content of " << c.content.size() << " bytes";
    }
}

// The file is read in blocks of a megabyte: a CR LF split between two
// blocks is one line end, and a line longer than a block stays whole.
TEST(LineReader, KeepsLinesWholeAcrossBlocks) {
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    TempFolder folder;
    for (std::size_t firstLength = kBlock - 3; firstLength <= kBlock + 1; ++firstLength) {
        const std::string first(firstLength, 'a');
        const auto file = folder.write("blocks.txt", first + "\r\nb\rc\r\n");
        EXPECT_EQ(readAll(file), (std::vector<std::string>{first, "b", "c"})) << firstLength;
        EXPECT_EQ(countLines(file), 3u) << firstLength;
    }
    const std::string longLine(2 * kBlock + 17, 'x');
    const auto file = folder.write("long.txt", "a\r\n" + longLine + "\r\nz");
    EXPECT_EQ(readAll(file), (std::vector<std::string>{"a", longLine, "z"}));
}

TEST(LineReader, NamesTheCauseWhenTheFileCannotBeOpened) {
    TempFolder folder;
    try {
        countLines(folder.path() / "missing.txt");
        FAIL() << "no error";
    } catch (const YieldFileError& e) {
        EXPECT_EQ(e.line(), 0u);
        EXPECT_EQ(e.cause(), "cannot open the file: No such file or directory");
    }
    EXPECT_THROW(LineReader{folder.path() / "missing.txt"}, YieldFileError);
}

TEST(LineReader, NamesTheLineWhenReadingFails) {
#ifdef _WIN32
    GTEST_SKIP() << "the failing read is made by opening a folder, which POSIX opens and Windows refuses to open";
#endif
    TempFolder folder;  // a folder opens but cannot be read
    try {
        countLines(folder.path());
        FAIL() << "no error";
    } catch (const YieldFileError& e) {
        EXPECT_EQ(e.line(), 1u);
        EXPECT_EQ(e.cause(), "cannot read the file: Is a directory");
    }
}

}  // namespace
}  // namespace accruon
