// Shiftwell with its window: the shared options, --program-file for the new
// program file (until the download is built), start-up, then the window's
// event loop until frmMain is unloaded.
#include <QApplication>
#include <filesystem>
#include <iostream>
#include <optional>

#include "common/qt/program_start.h"
#include "frm_main_window.h"
#include "shiftwell/deploy/deployment.h"
#include "shiftwell/migration/migration.h"
#include "shiftwell/relocation/relocation.h"
#include "shiftwell/unattended/unattended_main.h"

namespace shiftwell {
namespace {

constexpr char kWindowUsage[] =
    "Usage: shiftwell [--program-file FILE] [options]\n"
    "Opens Shiftwell's window. Begin Upgrade puts FILE (the new Quorvanta.Exe) into\n"
    "Shiftwell's folder, as the download will; without it, place Quorvanta.Exe there by hand.\n"
    "Without windows: shiftwell --unattended --help\n";

// Takes --program-file out of the arguments; a host path made absolute.
std::optional<std::string> takeProgramFile(std::vector<std::string>& args) {
    std::optional<std::string> file;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--program-file" && i + 1 < args.size()) {
            file = std::filesystem::absolute(args[++i]).string();
        } else if (args[i].rfind("--program-file=", 0) == 0) {
            file = std::filesystem::absolute(args[i].substr(15)).string();
        } else {
            rest.push_back(args[i]);
        }
    }
    args = rest;
    return file;
}

}  // namespace

int windowMain(int argc, char** argv) {
    std::vector<std::string> args = common::qt::argumentsAfterName(argc, argv);
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::cout << kWindowUsage << platform::kPlatformOptionsHelp;
            return kExitDone;
        }
    }
    QApplication app(argc, argv);
    args = common::qt::argumentsAfterName(argc, argv);
    ui::WindowOptions options;
    options.programFile = takeProgramFile(args);
    common::qt::QtMessageBox box;
    const common::qt::StartMessages messages(
        "Shiftwell", std::cerr, common::qt::displayIsThere() ? &box : nullptr);
    common::qt::ProgramStart start = common::qt::startFromCommandLine(
        args, platform::ownExecutableFolder(),
        {platform::csidl::kProgramFiles, platform::csidl::kPersonal}, messages);
    if (!start.environment) {
        return start.exitCode;
    }
    try {
        ui::frmMain window(*start.environment, options);
        // The phases, as the unattended front end plugs them in. Files are
        // deleted only when this run has copied and checked them.
        FrmMain& main = window.core();
        migration::Migration migration(main);
        CopyLedger ledger;
        VerifiedCopier copier(main.fs(), ledger);
        Deployment deployment(main, copier, ledger);
        Relocation relocation(main, copier, deployment);
        main.setPhases(RunPhases{&relocation, &migration, &deployment, nullptr});
        if (!window.Form_Load()) {
            return kExitFailed;
        }
        window.show();
        return app.exec();
    } catch (const std::exception& error) {
        std::cerr << "shiftwell: " << error.what() << std::endl;
        return kExitFailed;
    }
}

}  // namespace shiftwell
