#include "accruon/yield_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace accruon {

namespace {

std::string_view trimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The text of a number in the form from_chars reads: no leading "+", "."
// as the separator. Kept on the stack unless it is unusually long.
class NumberText {
public:
    void clear() {
        size_ = 0;
        long_.clear();
    }
    NumberText& operator+=(char c) {
        if (size_ < kShort) {
            short_[size_] = c;
        } else {
            if (size_ == kShort) long_.assign(short_, kShort);
            long_ += c;
        }
        ++size_;
        return *this;
    }
    const char* begin() const { return size_ <= kShort ? short_ : long_.data(); }
    const char* end() const { return begin() + size_; }
    const char* c_str() {
        if (size_ > kShort) return long_.c_str();
        short_[size_] = '\0';
        return short_;
    }

private:
    static constexpr std::size_t kShort = 64;
    char short_[kShort + 1];
    std::size_t size_ = 0;
    std::string long_;
};

// The digits of a number without an exponent, gathered on the way: with at
// most 15 digits the value is the integer of those digits divided by a
// power of ten, both exact in a double, so the one division rounds
// correctly.
struct ShortDecimal {
    std::uint64_t digits = 0;
    int digitCount = 0;
    int fractionDigits = 0;
    bool negative = false;
    bool hasExponent = false;

    bool exact() const { return !hasExponent && digitCount <= 15; }
    double value() const {
        static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6, 1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double magnitude = static_cast<double>(digits) / kPow10[fractionDigits];
        return negative ? -magnitude : magnitude;
    }
};

// Copies `text` into `out` while checking it against the grammar above.
// Returns false when the text is no number.
bool normalise(std::string_view text, std::string_view localSeparator, NumberText& out, ShortDecimal& decimal) {
    out.clear();
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') {
            out += '-';
            decimal.negative = true;
        }
        ++i;
    }
    std::size_t mantissaDigits = 0;
    bool separatorSeen = false;
    while (i < text.size()) {
        const char c = text[i];
        if (isDigit(c)) {
            out += c;
            ++mantissaDigits;
            if (decimal.digitCount < 19) decimal.digits = decimal.digits * 10 + static_cast<unsigned>(c - '0');
            ++decimal.digitCount;
            if (separatorSeen) ++decimal.fractionDigits;
            ++i;
        } else if (!separatorSeen && c == '.') {
            out += '.';
            separatorSeen = true;
            ++i;
        } else if (!separatorSeen && !localSeparator.empty() && text.substr(i).starts_with(localSeparator)) {
            out += '.';
            separatorSeen = true;
            i += localSeparator.size();
        } else {
            break;
        }
    }
    if (mantissaDigits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        decimal.hasExponent = true;
        out += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) out += text[i++];
        std::size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) {
            out += text[i++];
            ++exponentDigits;
        }
        if (exponentDigits == 0) return false;
    }
    return i == text.size();
}

}  // namespace

YieldParse parseYield(std::string_view field, const NumberFormat& format, double& value) {
    NumberText normalised;
    ShortDecimal decimal;
    if (!normalise(trimBlanks(field), format.localSeparator, normalised, decimal)) return YieldParse::NotANumber;
    if (decimal.exact()) {
        value = decimal.value();
        return YieldParse::Ok;
    }
    const char* first = normalised.begin();
    const char* last = normalised.end();
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec == std::errc() && end == last) return YieldParse::Ok;
    if (ec != std::errc::result_out_of_range) return YieldParse::NotANumber;
    // Out of range is either too large (overflow) or so small that it is
    // read as zero or a subnormal number, which strtod tells apart. The
    // program keeps LC_NUMERIC at "C", so strtod reads the "." form.
    value = std::strtod(normalised.c_str(), nullptr);
    return std::isinf(value) ? YieldParse::Overflow : YieldParse::Ok;
}

}  // namespace accruon
