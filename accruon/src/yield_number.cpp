#include "accruon/yield_number.h"

#include <charconv>
#include <cmath>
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

// Copies `text` into `out` while checking it against the grammar above.
// Returns false when the text is no number.
bool normalise(std::string_view text, std::string_view localSeparator, NumberText& out) {
    out.clear();
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') out += '-';
        ++i;
    }
    std::size_t mantissaDigits = 0;
    bool separatorSeen = false;
    while (i < text.size()) {
        const char c = text[i];
        if (isDigit(c)) {
            out += c;
            ++mantissaDigits;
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
    if (!normalise(trimBlanks(field), format.localSeparator, normalised)) return YieldParse::NotANumber;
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
