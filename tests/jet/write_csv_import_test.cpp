// Reading the canonical CSV form for import: cells, quotes, escapes, line
// ends, and the byte-order mark some editors put first.
#include <gtest/gtest.h>

#include <sstream>

#include "jet/csv_import.h"

namespace {

// Reads the text through a CsvRecordReader and returns each record's cells as strings. When
// `lines` is given, it also records `reader.line()` after each record, which is the line on which
// that record starts.
std::vector<std::vector<std::string>> records(const std::string& text, std::vector<uint64_t>* lines = nullptr) {
    std::istringstream in(text);
    jet::CsvRecordReader reader(in);
    std::vector<std::vector<std::string>> out;
    std::vector<jet::CsvCell> cells;
    while (reader.next(cells)) {
        std::vector<std::string> record;
        // The "q:" prefix marks quoted cells, so a test can tell a quoted empty cell (`""`) from
        // an unquoted one.
        for (const auto& c : cells) record.push_back((c.quoted ? "q:" : "") + c.text);
        out.push_back(record);
        if (lines) lines->push_back(reader.line());
    }
    return out;
}

using Records = std::vector<std::vector<std::string>>;

TEST(JetCsvImport, Cells) {
    EXPECT_EQ(records("a,b\n1,\"x,y\"\n"), (Records{{"a", "b"}, {"1", "q:x,y"}}));
    // A doubled quote inside quotes becomes one quote. The two commas give an unquoted empty cell,
    // and the final `""` gives a quoted empty cell, "q:".
    EXPECT_EQ(records("\"say \"\"hi\"\"\",,\"\"\n"), (Records{{"q:say \"hi\"", "", "q:"}}));
    EXPECT_EQ(records("a\r\nb\r\n"), (Records{{"a"}, {"b"}}));
    // A quoted cell keeps its bytes, a CR LF inside it included.
    EXPECT_EQ(records("\"a\r\nb\",c\r\n\"d\ne\"\r\n"), (Records{{"q:a\r\nb", "c"}, {"q:d\ne"}}));
    // The UTF-8 byte-order mark is dropped, so it does not become part of the first cell's text.
    EXPECT_EQ(records("\xEF\xBB\xBFname\n"), (Records{{"name"}}));
    std::vector<uint64_t> lines;
    EXPECT_EQ(records("h\n\"two\nlines\"\nnext\n", &lines), (Records{{"h"}, {"q:two\nlines"}, {"next"}}));
    EXPECT_EQ(lines, (std::vector<uint64_t>{1, 2, 4}));
}

TEST(JetCsvImport, MalformedRecords) {
    std::istringstream unclosed("\"open\n");
    jet::CsvRecordReader reader(unclosed);
    std::vector<jet::CsvCell> cells;
    try {
        // Malformed input throws a UsageError rather than making next() return false.
        reader.next(cells);
        FAIL() << "no error";
    } catch (const jet::UsageError& e) {
        EXPECT_STREQ(e.what(), "a quoted cell is not closed");
    }
    // Text between a closing quote and the next separator is refused.
    std::istringstream trailing("\"a\"b\n");
    jet::CsvRecordReader second(trailing);
    try {
        second.next(cells);
        FAIL() << "no error";
    } catch (const jet::UsageError& e) {
        EXPECT_STREQ(e.what(), "unexpected text after a closing quote");
    }
}

TEST(JetCsvImport, TextEscapes) {
    // Each of the escapes \\, \r, \n and \t becomes its single character.
    EXPECT_EQ(jet::unescapeCsvText("a\\\\b\\r\\n\\tc"), "a\\b\r\n\tc");
    // An unknown escape such as \x, and a lone backslash at the end, are kept byte for byte.
    EXPECT_EQ(jet::unescapeCsvText("keep \\x and end\\"), "keep \\x and end\\");
}

}  // namespace
