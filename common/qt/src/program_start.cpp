#include "common/qt/program_start.h"

#include <QGuiApplication>
#include <ostream>
#include <stdexcept>

#include "platform/start_check.h"

namespace common::qt {

namespace {

ProgramStart endWith(int exitCode) {
    ProgramStart start;
    start.exitCode = exitCode;
    return start;
}

}  // namespace

StartMessages::StartMessages(std::string_view programName, std::ostream& err, MessageBox* box)
    : programName_(programName), err_(err), box_(box) {}

void StartMessages::tell(const std::string& text) const {
    err_ << programName_ << ": " << text << "\n";
    err_.flush();
    if (box_) box_->show(nullptr, programName_, text);
}

bool displayIsThere() {
    const QString platform = QGuiApplication::platformName();
    return platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal");
}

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
                                  const std::filesystem::path& programHostFolder,
                                  const std::vector<int>& specialFolders,
                                  const StartMessages& messages) {
    ProgramStart start;
    try {
        std::vector<std::string> rest;
        const platform::PlatformOptions options = platform::takePlatformOptions(args, rest);
        if (!rest.empty()) {
            messages.tell("unknown argument: " + rest.front());
            return endWith(2);
        }
        start.environment = platform::makeEnvironment(options, programHostFolder);
    } catch (const std::exception& e) {
        messages.tell(e.what());
        return endWith(2);
    }
    for (const std::string& problem : platform::checkDrivesAtStart(*start.environment, specialFolders)) {
        messages.tell(problem);
    }
    return start;
}

std::vector<std::string> argumentsAfterName(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    return args;
}

}  // namespace common::qt
