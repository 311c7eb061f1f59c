// Prices as the price file writes them: rounded to 15 significant digits,
// trailing zeros after the decimal point dropped (and the point with them),
// "." as the decimal separator whatever the locale, a "0" before the point
// of a price below 1, and an exponent ("1.5e-05", "2e+20") only where
// printf's "%.15g" would use one. An exact 1 is "1".
#pragma once

namespace accruon {

// Room formatPrice() needs at most.
inline constexpr int kPriceTextMax = 32;

// Writes the price at `out` and returns the end of what it wrote.
char* formatPrice(double price, char* out);

}  // namespace accruon
