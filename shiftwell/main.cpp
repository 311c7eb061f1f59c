// Shiftwell, the Quorvanta upgrade program: with its window, or unattended
// when started with --unattended.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "shiftwell/unattended/unattended_main.h"

namespace shiftwell {
int windowMain(int argc, char** argv);
}

int main(int argc, char** argv) {
    // UTF-8 texts on every system (on Windows from the UTF-16 command line).
    const std::vector<std::string> args = platform::programArguments(argc, argv);
    const bool unattended = std::find(args.begin(), args.end(), "--unattended") != args.end();
    if (unattended) {
        platform::prepareStandardStreams();
        return shiftwell::unattendedMain(args);
    }
    return shiftwell::windowMain(argc, argv);
}
