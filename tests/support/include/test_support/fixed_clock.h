// The clock of the tests' upgrade logs: 14 March 2008, 17:05:09.
#pragma once

#include <ctime>

namespace testsupport {

inline std::tm fixedTime() {
    std::tm t{};
    t.tm_year = 2008 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 14;
    t.tm_hour = 17;
    t.tm_min = 5;
    t.tm_sec = 9;
    return t;
}

}  // namespace testsupport
