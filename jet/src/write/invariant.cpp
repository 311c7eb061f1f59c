/*
 * Reports a broken writer invariant as one line on standard error, flushes it, and aborts the
 * process without returning.
 */
#include "write/invariant.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace jet::wr {

void invariantBroken(std::string_view routine, std::string_view invariant) {
    const std::string line = std::string(routine) + ": invariant broken: " + std::string(invariant) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    std::abort();
}

}  // namespace jet::wr
