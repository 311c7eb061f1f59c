#include "accruon/price_series.h"

#include <cmath>

#include "accruon/price_format.h"

namespace accruon {

std::string_view DateTexts::Cursor::next() {
    const std::size_t end = rest_.find('\n');
    const std::string_view text = rest_.substr(0, end);
    rest_.remove_prefix(end + 1);
    return text;
}

std::optional<std::size_t> rebase(LargeDoubles& prices) {
    if (prices.empty()) return std::nullopt;
    const double shift = prices.back() - 1.0;
    if (!std::isfinite(shift)) return prices.size() - 1;
    for (std::size_t row = 1; row < prices.size(); ++row) {
        prices[row] -= shift;
        if (!std::isfinite(prices[row])) return row;
    }
    return std::nullopt;
}

bool endsAtOne(const LargeDoubles& prices) {
    if (prices.empty()) return true;
    char text[kPriceTextMax];
    const char* end = formatPrice(prices.back(), text);
    return std::string_view(text, static_cast<std::size_t>(end - text)) == "1";
}

}  // namespace accruon
