// Reading the yield file into a price series: a first pass counts the lines,
// a second fills arrays of exactly that size, accruing each row's price from
// the row before as it goes.
#pragma once

#include <filesystem>

#include "accruon/price_series.h"
#include "accruon/yield_file_error.h"
#include "accruon/yield_number.h"

namespace accruon {

// Throws YieldFileError for an empty file, a line with fewer than two
// fields, a yield that is no number, a price that overflows, and read errors.
PriceSeries readYieldFile(const std::filesystem::path& file, const NumberFormat& format);

// readYieldFile() followed by rebase(): the series ready to be written.
PriceSeries convertYieldFile(const std::filesystem::path& file, const NumberFormat& format);

}  // namespace accruon
