// The series held in memory: one row per line of the yield file, with the
// date text, the yield and the price of that row.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accruon/large_array.h"

namespace accruon {

// The date texts of all rows in one block of characters, each followed by
// a LF (which no line of the yield file can hold), so that a row costs its
// characters and one byte. They are read back in row order.
class DateTexts {
public:
    void reserve(std::size_t characters) { chars_.reserve(characters); }
    void push_back(std::string_view text) {
        chars_.append(text);
        chars_ += '\n';
    }
    std::size_t characters() const { return chars_.size(); }

    // Walks the texts from row 0 on.
    class Cursor {
    public:
        explicit Cursor(std::string_view chars) : rest_(chars) {}
        std::string_view next();  // the next row's text; only while rows are left

    private:
        std::string_view rest_;
    };
    Cursor cursor() const { return Cursor(chars_); }

private:
    LargeText chars_;
};

struct PriceSeries {
    DateTexts dates;
    LargeDoubles yields;  // annual percent
    LargeDoubles prices;
};

// One day of interest on a 360-day year: the previous row's yield accrued
// onto the previous row's price, evaluated in exactly this order.
inline double accrue(double previousYield, double previousPrice) {
    return (previousYield / 36000.0 + 1.0) * previousPrice;
}

// Moves rows 1 and later by the same amount so that the last price becomes
// 1; row 0 stays. Returns the first row whose price overflowed, if any.
std::optional<std::size_t> rebase(LargeDoubles& prices);

// Whether the last price of a rebased series is 1 to the 15 digits the price
// file shows. It is not when the prices grew so large (beyond about 10^15)
// that subtracting the shift loses every digit of the result.
bool endsAtOne(const LargeDoubles& prices);

}  // namespace accruon
