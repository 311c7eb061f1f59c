// Shiftwell built without Qt: the program runs only unattended.
#include <cstring>
#include <iostream>

#include "shiftwell/unattended/unattended_main.h"

namespace shiftwell {

int windowMain(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << unattendedHelp();
            return kExitDone;
        }
    }
    std::cerr << "shiftwell: this build has no window (built without Qt); run it with --unattended "
                 "(see shiftwell --unattended --help)"
              << std::endl;
    return kExitUsage;
}

}  // namespace shiftwell
