// One word for a POSIX shell, whatever the text holds.
#include "test_support/program_run.h"

namespace testsupport {

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace testsupport
