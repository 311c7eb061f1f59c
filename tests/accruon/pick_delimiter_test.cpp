#include "accruon/pick_delimiter.h"

#include <gtest/gtest.h>

namespace accruon {
namespace {

struct FieldsCase {
    std::string line;
    char delimiter;
    bool hasTwoFields;
    std::string date;
    std::string yield;
};

TEST(PickDelimiter, CutsEachLineByItsOwnDelimiter) {
    const FieldsCase cases[] = {
        // the three equivalent forms of one row
        {"01/04/10 5.25", ' ', true, "01/04/10", "5.25"},
        {"01/04/10,5.25", ',', true, "01/04/10", "5.25"},
        {"01/04/10     5.25", ' ', true, "01/04/10", "5.25"},
        // a comma anywhere makes the whole line comma-delimited, blanks and all
        {"01/04/10 5.25,x", ',', true, "01/04/10 5.25", "x"},
        {"01/04/10 ,5.25", ',', true, "01/04/10 ", "5.25"},
        {"01/04/10, 5.25 ,more", ',', true, "01/04/10", " 5.25 "},
        {",", ',', true, "", ""},
        // further fields are ignored
        {"01/04/10 5.25 more fields", ' ', true, "01/04/10", "5.25"},
        {"01/04/10  5.25   more", ' ', true, "01/04/10", "5.25"},
        // shortened runs still delimit: a trailing blank leaves an empty field 2,
        // a leading blank an empty field 1
        {"01/04/10 ", ' ', true, "01/04/10", ""},
        {"01/04/10    ", ' ', true, "01/04/10", ""},
        {" 01/04/10 5.25", ' ', true, "", "01/04/10"},
        // fewer than two fields
        {"", ' ', false, "", ""},
        {"01/04/10", ' ', false, "", ""},
        {"01/04/10\t5.25", ' ', false, "", ""},
    };
    for (const FieldsCase& c : cases) {
        const LineFields fields = PickDelimiter(c.line);
        EXPECT_EQ(fields.delimiter, c.delimiter) << "[" << c.line << "]";
        EXPECT_EQ(fields.hasTwoFields, c.hasTwoFields) << "[" << c.line << "]";
        if (!c.hasTwoFields) continue;
        EXPECT_EQ(fields.date, c.date) << "[" << c.line << "]";
        EXPECT_EQ(fields.yield, c.yield) << "[" << c.line << "]";
    }
}

}  // namespace
}  // namespace accruon
