#include "accruon/user_number_format.h"

#include <clocale>
#include <string>

namespace accruon {

NumberFormat userNumberFormat() {
    NumberFormat format;
    if (std::setlocale(LC_NUMERIC, "") != nullptr) {
        const std::string separator = std::localeconv()->decimal_point;
        if (separator != ".") format.localSeparator = separator;
    }
    std::setlocale(LC_NUMERIC, "C");
    return format;
}

}  // namespace accruon
