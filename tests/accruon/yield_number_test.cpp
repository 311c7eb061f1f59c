#include "accruon/yield_number.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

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

// Short decimals take a quicker way than long ones and exponents; both
// must give the double nearest to the text, as strtod does.
TEST(YieldNumber, ReadsEveryDecimalToTheNearestDouble) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        std::string text = (random() % 4 == 0) ? "-" : "";
        const int digits = 1 + static_cast<int>(random() % 19);
        const int point = static_cast<int>(random() % (digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        if (random() % 8 == 0) text += "e" + std::to_string(static_cast<int>(random() % 40) - 20);
        double value = 0;
        ASSERT_EQ(parseYield(text, NumberFormat{}, value), YieldParse::Ok) << text;
        ASSERT_EQ(value, std::strtod(text.c_str(), nullptr)) << text;
    }
}

}  // namespace
}  // namespace accruon
