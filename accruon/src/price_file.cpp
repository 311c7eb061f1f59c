#include "accruon/price_file.h"

#include <cstring>
#include <string>

#include "accruon/price_format.h"

namespace accruon {

namespace {
constexpr std::size_t kBlockSize = std::size_t{1} << 20;
}  // namespace

void writePriceLines(const PriceSeries& series, const TextSink& sink) {
    std::string block;
    block.reserve(kBlockSize + 64);
    char price[kPriceTextMax];
    DateTexts::Cursor dates = series.dates.cursor();
    if (!series.prices.empty()) dates.next();  // row 0's date is never written
    for (std::size_t row = 1; row < series.prices.size(); ++row) {
        const std::string_view date = dates.next();
        const char* priceEnd = formatPrice(series.prices[row], price);
        block.append(date);
        block += ',';
        block.append(price, static_cast<std::size_t>(priceEnd - price));
        block += "\r\n";
        if (block.size() >= kBlockSize) {
            sink(block);
            block.clear();
        }
    }
    if (!block.empty()) sink(block);
}

}  // namespace accruon
