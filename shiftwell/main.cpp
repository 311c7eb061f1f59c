// Shiftwell, the Quorvanta upgrade program: with its window, or unattended
// when started with --unattended.
#include <algorithm>
#include <string>
#include <vector>

#include "shiftwell/unattended/unattended_main.h"

namespace shiftwell {
int windowMain(int argc, char** argv);
}

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool unattended = std::find(args.begin(), args.end(), "--unattended") != args.end();
    if (unattended) {
        return shiftwell::unattendedMain(args);
    }
    return shiftwell::windowMain(argc, argv);
}
