/*
 * Turns a trapped error into the message a deployment routine shows, ending in the error's number.
 */
#include "shiftwell/deploy/deploy_errors.h"

namespace shiftwell {

std::string deployErrorText(const platform::VbError& error, const std::string& source,
                            const std::string& destination, const std::string& label76,
                            const std::string& label) {
    const std::string number = std::to_string(error.number());
    // Only path-not-found names both paths, with label76 before the number.
    if (error.number() == platform::vberr::kPathNotFound) {
        return "Source: " + source + " Destination: " + destination + "  " + label76 + number;
    }
    return label + number;
}

}  // namespace shiftwell
