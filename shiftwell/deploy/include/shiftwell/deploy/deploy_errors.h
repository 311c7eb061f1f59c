// The two message forms of a deployment routine's failure: a missing path
// (error 76) names the source and the destination, anything else names only
// the routine and the number.
#pragma once

#include <string>

#include "platform/vb_error.h"

namespace shiftwell {

// 76: "Source: " + source + " Destination: " + destination + "  " + label + number;
// else: label + number. `label` ends with "error: " or "Error = ".
std::string deployErrorText(const platform::VbError& error, const std::string& source,
                            const std::string& destination, const std::string& label76,
                            const std::string& label);

}  // namespace shiftwell
