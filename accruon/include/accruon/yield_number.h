// Reading the yield field as a decimal number.
//
// A yield is an optional sign, digits with at most one decimal separator
// (digits on at least one side of it), and an optional exponent ("e" or
// "E", optional sign, digits). Blanks around it are ignored. "." is always
// the decimal separator; the user's locale may add a second one.
#pragma once

#include <string>
#include <string_view>

namespace accruon {

struct NumberFormat {
    // The locale's decimal separator when it is not "." (it may be more than
    // one byte in a multi-byte locale); empty otherwise.
    std::string localSeparator;
};

enum class YieldParse {
    Ok,
    NotANumber,
    Overflow,  // a number beyond the range of a double
};

YieldParse parseYield(std::string_view field, const NumberFormat& format, double& value);

}  // namespace accruon
