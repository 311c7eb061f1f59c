// mkworld: lays out a sandbox machine with old Quorvanta installations.
//
//   mkworld [--dist DIR] FOLDER
//   mkworld --help
//
// FOLDER (new, or without a world in it yet) receives drive_c/, drive_d/
// and a Wine-style prefix/ whose dosdevices links name them; start the
// suite's programs with --prefix FOLDER/prefix to work in it.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "world/standard_world.h"

namespace {

const char* const kUsage =
    "usage: mkworld [--dist DIR] FOLDER\n"
    "  --dist DIR   copy DIR (the build's dist folder) to C:\\Upgrade as Shiftwell's folder\n"
    "  --help       print this and end\n";

// A bad command line: the cause and the usage on standard error, status 2.
int usageError(const std::string& why) {
    std::cerr << "mkworld: " << why << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path folder;
    std::optional<std::filesystem::path> dist;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dist") == 0 && i + 1 < argc) {
            dist = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << kUsage;
            return 0;
        } else if (argv[i][0] == '-') {
            return usageError(std::string("unknown option ") + argv[i]);
        } else if (folder.empty()) {
            folder = argv[i];
        } else {
            return usageError("one folder only");
        }
    }
    if (folder.empty()) return usageError("no folder given");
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
