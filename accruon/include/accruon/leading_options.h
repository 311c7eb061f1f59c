// The suite's options (--drive, --prefix, --config) are taken only from the
// start of Accruon's arguments: everything from the first other argument on
// is the argument text, whatever it holds. "--" ends the options and is
// dropped.
#pragma once

#include <string>
#include <vector>

namespace accruon {

struct LeadingOptions {
    std::vector<std::string> platformArguments;  // the options with their values
    std::vector<std::string> rest;               // what the argument text is made of
};

LeadingOptions splitLeadingOptions(const std::vector<std::string>& arguments);

}  // namespace accruon
