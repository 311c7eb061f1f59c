#include "accruon/yield_number.h"

#include <gtest/gtest.h>

namespace accruon {
namespace {

struct NumberCase {
    std::string text;
    YieldParse result;
    double value;
};

void expectCases(const NumberFormat& format, std::initializer_list<NumberCase> cases) {
    for (const NumberCase& c : cases) {
        double value = -12345;
        EXPECT_EQ(parseYield(c.text, format, value), c.result) << "[" << c.text << "]";
        if (c.result == YieldParse::Ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << "[" << c.text << "]";
        }
    }
}

TEST(YieldNumber, ReadsDecimalNumbersWithAPoint) {
    expectCases(NumberFormat{}, {
        {"5.25", YieldParse::Ok, 5.25},
        {"  5.25  ", YieldParse::Ok, 5.25},
        {"+5", YieldParse::Ok, 5},
        {"-0.5", YieldParse::Ok, -0.5},
        {".5", YieldParse::Ok, 0.5},
        {"5.", YieldParse::Ok, 5},
        {"0", YieldParse::Ok, 0},
        {"1e2", YieldParse::Ok, 100},
        {"2.5E-1", YieldParse::Ok, 0.25},
        {"1e+2", YieldParse::Ok, 100},
        {std::string(200, '1'), YieldParse::Ok, 1.1111111111111111e199},
        {"1e-400", YieldParse::Ok, 0},  // too small to tell from zero
        {"1e400", YieldParse::Overflow, 0},
        {"-1e400", YieldParse::Overflow, 0},
    });
}

TEST(YieldNumber, RefusesWhatIsNoNumber) {
    expectCases(NumberFormat{}, {
        {"", YieldParse::NotANumber, 0},
        {"   ", YieldParse::NotANumber, 0},
        {"x", YieldParse::NotANumber, 0},
        {"5,25", YieldParse::NotANumber, 0},
        {"5.2.5", YieldParse::NotANumber, 0},
        {"5 5", YieldParse::NotANumber, 0},
        {"\t5", YieldParse::NotANumber, 0},
        {".", YieldParse::NotANumber, 0},
        {"-", YieldParse::NotANumber, 0},
        {"--5", YieldParse::NotANumber, 0},
        {"1e", YieldParse::NotANumber, 0},
        {"e5", YieldParse::NotANumber, 0},
        {"nan", YieldParse::NotANumber, 0},
        {"inf", YieldParse::NotANumber, 0},
        {"0x10", YieldParse::NotANumber, 0},
        {"5%", YieldParse::NotANumber, 0},
    });
}

TEST(YieldNumber, AcceptsTheLocalesSeparatorBesideThePoint) {
    expectCases(NumberFormat{","}, {
        {"5,25", YieldParse::Ok, 5.25},
        {"5.25", YieldParse::Ok, 5.25},
        {",5", YieldParse::Ok, 0.5},
        {"5,2.5", YieldParse::NotANumber, 0},
        {"5,2,5", YieldParse::NotANumber, 0},
    });
    // a separator of more than one byte (U+066B in UTF-8)
    expectCases(NumberFormat{"\xD9\xAB"}, {
        {"5\xD9\xAB" "25", YieldParse::Ok, 5.25},
        {"5.25", YieldParse::Ok, 5.25},
        {"5\xD9" "25", YieldParse::NotANumber, 0},
    });
}

}  // namespace
}  // namespace accruon
