// mkworld: lays out a sandbox machine with old Quorvanta installations.
//
//   mkworld [--dist DIR] [--keep-existing] FOLDER
//
// FOLDER receives drive_c/, drive_d/ and a Wine-style prefix/ whose
// dosdevices links name them; start the suite's programs with
// --prefix FOLDER/prefix to work in it.
#include <cstring>
#include <filesystem>
#include <iostream>

#include "world/standard_world.h"

namespace {

int usage(const char* why) {
    if (why) std::cerr << "mkworld: " << why << "\n";
    std::cerr << "usage: mkworld [--dist DIR] FOLDER\n"
                 "  --dist DIR   copy DIR (the build's dist folder) to C:\\Upgrade as Shiftwell's folder\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path folder;
    std::optional<std::filesystem::path> dist;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dist") == 0 && i + 1 < argc) {
            dist = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0) {
            return usage(nullptr);
        } else if (argv[i][0] == '-') {
            return usage("unknown option");
        } else if (folder.empty()) {
            folder = argv[i];
        } else {
            return usage("one folder only");
        }
    }
    if (folder.empty()) return usage("no folder given");
    std::error_code ec;
    if (std::filesystem::exists(folder / "drive_c", ec)) {
        std::cerr << "mkworld: " << folder.string() << " already holds a world; give a new folder\n";
        return 1;
    }
    try {
        auto box = world::Sandbox::at(folder);
        world::buildWorld(box, world::standardWorldSpec(dist));
        std::cout << box.root().string() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "mkworld: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
