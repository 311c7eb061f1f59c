#include "common/qt/program_start.h"

#include <ostream>
#include <stdexcept>

namespace common::qt {

namespace {

ProgramStart endWith(int exitCode) {
    ProgramStart start;
    start.exitCode = exitCode;
    return start;
}

}  // namespace

bool printUsageIfAsked(const std::vector<std::string>& args, std::string_view programName,
                       std::ostream& out) {
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            out << "Usage: " << programName << " [options]\n" << platform::kPlatformOptionsHelp;
            return true;
        }
    }
    return false;
}

ProgramStart startFromCommandLine(const std::vector<std::string>& args,
                                  std::string_view programName,
                                  const std::filesystem::path& programHostFolder,
                                  std::ostream& err) {
    try {
        std::vector<std::string> rest;
        const platform::PlatformOptions options = platform::takePlatformOptions(args, rest);
        if (!rest.empty()) {
            err << programName << ": unknown argument: " << rest.front() << "\n";
            return endWith(2);
        }
        ProgramStart start;
        start.environment = platform::makeEnvironment(options, programHostFolder);
        return start;
    } catch (const std::exception& e) {
        err << programName << ": " << e.what() << "\n";
        return endWith(2);
    }
}

std::vector<std::string> argumentsAfterName(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    return args;
}

}  // namespace common::qt
