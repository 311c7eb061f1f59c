#include "accruon/leading_options.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace accruon {

namespace {

constexpr std::array<std::string_view, 3> kOptions = {"--drive", "--prefix", "--config"};

bool isOptionWithValue(std::string_view argument) {
    for (std::string_view option : kOptions) {
        if (argument == option) return true;
    }
    return false;
}

bool isOptionWithJoinedValue(std::string_view argument) {
    for (std::string_view option : kOptions) {
        if (argument.size() > option.size() && argument.starts_with(option) && argument[option.size()] == '=') {
            return true;
        }
    }
    return false;
}

}  // namespace

LeadingOptions splitLeadingOptions(const std::vector<std::string>& arguments) {
    LeadingOptions result;
    std::size_t i = 0;
    while (i < arguments.size()) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            ++i;
            break;
        }
        if (isOptionWithJoinedValue(argument)) {
            result.platformArguments.push_back(argument);
            ++i;
        } else if (isOptionWithValue(argument)) {
            result.platformArguments.push_back(argument);
            if (i + 1 < arguments.size()) result.platformArguments.push_back(arguments[i + 1]);
            i += 2;
        } else {
            break;
        }
    }
    result.rest.assign(arguments.begin() + static_cast<std::ptrdiff_t>(std::min(i, arguments.size())), arguments.end());
    return result;
}

}  // namespace accruon
