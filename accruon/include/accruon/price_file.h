// The lines of the price file: for rows 1 to N-1 the date text, a comma,
// the price and CR LF. Row 0's date is never written.
#pragma once

#include <functional>
#include <string_view>

#include "accruon/price_series.h"

namespace accruon {

// Receives the text in blocks of about a megabyte, whole lines each.
using TextSink = std::function<void(std::string_view)>;

void writePriceLines(const PriceSeries& series, const TextSink& sink);

}  // namespace accruon
