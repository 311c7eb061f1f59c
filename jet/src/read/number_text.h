// Numbers appended to text exactly as C's printf writes them in the "C"
// locale, whatever the process's locale, without going through printf:
// whole numbers as %lld, zero-padded ones as %0<width>lld, and floating
// point as %.<precision>g (std::to_chars with a precision follows %g:
// fixed or exponent form by the same rule, trailing zeros removed, a
// two-digit exponent at least).
#pragma once

#include <cstdint>
#include <string>

namespace jet {

void appendInteger(std::string& out, int64_t value);
void appendUnsigned(std::string& out, uint64_t value);
// printf("%0<width>lld"): the sign counts toward the width.
void appendZeroPadded(std::string& out, int64_t value, int width);
// printf("%.<precision>g"). The values printf writes in fixed notation
// (below 2^52) are computed here exactly in 128-bit integers; the others
// go to std::to_chars.
void appendGeneral(std::string& out, double value, int precision);

}  // namespace jet
