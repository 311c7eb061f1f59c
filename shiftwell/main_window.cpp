// Shiftwell with its window: the shared options, start-up, then the window's
// event loop until frmMain is unloaded. Begin Upgrade downloads the new
// program file through the download dialog.
#include <QApplication>
#include <iostream>

#include "common/qt/program_start.h"
#include "frm_main_window.h"
#include "shiftwell/unattended/unattended_main.h"

namespace shiftwell {
namespace {

constexpr char kWindowUsage[] =
    "Usage: shiftwell [options]\n"
    "Opens Shiftwell's window. Begin Upgrade downloads the new Quorvanta.Exe from the\n"
    "address of [download] base_address and accepts it only with a valid signature.\n"
    "Without windows: shiftwell --unattended --help\n";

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
        // The window assembles the run's phases as the unattended front end
        // does: files are deleted only when this run has copied and checked them.
        ui::frmMain window(*start.environment, options);
        window.core().setReportBesideLog(true);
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
