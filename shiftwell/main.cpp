// Shiftwell, the Quorvanta upgrade program: with its window, or unattended
// when started with --unattended.
#include <algorithm>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/special_folders.h"
#include "platform/start_check.h"
#include "shiftwell/unattended/unattended_main.h"

namespace shiftwell {
int windowMain(int argc, char** argv);
}

namespace {

// Folders Shiftwell needs on drives that are not mapped are named at the
// start, each with the setting that maps it. A bad command line or settings
// file is left to the front end, which reports it.
void reportDrivesAtStart(const std::vector<std::string>& args) {
    if (std::find(args.begin(), args.end(), "--help") != args.end() ||
        std::find(args.begin(), args.end(), "-h") != args.end()) {
        return;
    }
    try {
        std::vector<std::string> rest;
        const platform::Environment env = platform::makeEnvironment(
            platform::takePlatformOptions(args, rest), platform::ownExecutableFolder());
        for (const std::string& problem : platform::checkDrivesAtStart(
                 env, {platform::csidl::kProgramFiles, platform::csidl::kPersonal})) {
            std::cerr << "shiftwell: " << problem << '\n';
        }
    } catch (const std::exception&) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    reportDrivesAtStart(args);
    const bool unattended = std::find(args.begin(), args.end(), "--unattended") != args.end();
    if (unattended) {
        return shiftwell::unattendedMain(args);
    }
    return shiftwell::windowMain(argc, argv);
}
