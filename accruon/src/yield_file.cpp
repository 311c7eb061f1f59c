#include "accruon/yield_file.h"

#include <cmath>
#include <string>
#include <system_error>

#include "accruon/line_reader.h"
#include "accruon/pick_delimiter.h"

namespace accruon {

namespace {

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

double yieldOf(const LineFields& fields, const NumberFormat& format, std::size_t line) {
    double value = 0;
    switch (parseYield(fields.yield, format, value)) {
    case YieldParse::Ok:
        return value;
    case YieldParse::Overflow:
        throw YieldFileError(line, "the yield " + inQuotes(fields.yield) + " is too large (overflow)");
    case YieldParse::NotANumber:
        break;
    }
    throw YieldFileError(line, "the yield " + inQuotes(fields.yield) + " is not a number");
}

// The file's size as a bound for the characters of the date texts;
// reserving it costs address space only, the pages are touched as the
// dates fill them.
std::size_t sizeBound(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    return ec ? 0 : static_cast<std::size_t>(size);
}

}  // namespace

PriceSeries readYieldFile(const std::filesystem::path& file, const NumberFormat& format) {
    const std::size_t rows = countLines(file);
    if (rows == 0) throw YieldFileError(1, "the yield file is empty");

    PriceSeries series;
    series.dates.reserve(sizeBound(file));
    series.yields.reserve(rows);
    series.prices.reserve(rows);

    LineReader reader(file);
    std::string_view text;
    for (std::size_t row = 0; row < rows; ++row) {
        const std::size_t line = row + 1;
        if (!reader.next(text)) throw YieldFileError(line, "the line is missing (the file became shorter while it was read)");
        const LineFields fields = PickDelimiter(text);
        if (!fields.hasTwoFields) {
            throw YieldFileError(line, text.empty() ? "the line is empty" : "the line has fewer than two fields");
        }
        series.dates.push_back(fields.date);
        series.yields.push_back(yieldOf(fields, format, line));
        if (row == 0) {
            series.prices.push_back(1.0);
        } else {
            series.prices.push_back(accrue(series.yields[row - 1], series.prices[row - 1]));
            if (!std::isfinite(series.prices.back())) throw YieldFileError(line, "the price overflows");
        }
    }
    return series;
}

PriceSeries convertYieldFile(const std::filesystem::path& file, const NumberFormat& format) {
    PriceSeries series = readYieldFile(file, format);
    if (const auto row = rebase(series.prices)) throw YieldFileError(*row + 1, "the price overflows");
    if (!endsAtOne(series.prices)) {
        throw YieldFileError(series.prices.size(), "the prices grow too large to be moved to end at 1 (precision lost)");
    }
    return series;
}

}  // namespace accruon
