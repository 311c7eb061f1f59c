// `shiftwell --unattended`: start-up, the new program file from a local file,
// the installation folders chosen as in manual mode, the run, shut-down.
#include "shiftwell/unattended/unattended_main.h"

#include <iostream>
#include <string>

#include "shiftwell/unattended/unattended_view.h"
#include "platform/vb_error.h"
#include "platform/win_path.h"
#include "shiftwell/run/frm_main.h"
#include "shiftwell/run/run_plan.h"
#include "shiftwell/unattended/unattended_search.h"

namespace shiftwell {
namespace {

int usageError(const std::string& message) {
    std::cerr << "shiftwell: " << message << "\nTry: shiftwell --help" << std::endl;
    return kExitUsage;
}

// Copies the new program file (a host path) into Shiftwell's folder through
// the file system, and checks it is there.
bool placeProgramFile(FrmMain& main, const std::string& file) {
    const std::string target = main.m_AppPath + kProgramFileName;
    try {
        main.fs().fileCopy(file, target);
    } catch (const platform::VbError& error) {
        std::cerr << "shiftwell: cannot place " << file << " as " << target << ": Error "
                  << error.number() << " " << error.what() << std::endl;
        return false;
    }
    if (!main.fileExist(target)) {
        std::cerr << "shiftwell: " << target << " is not there after copying " << file
                  << std::endl;
        return false;
    }
    return true;
}

// Adds each folder as the folder list does in manual mode, then ticks it.
// Returns an exit status, or -1 when every folder is ticked.
int chooseFolders(FrmMain& main, const std::vector<std::string>& paths) {
    main.m_ManualModeFl = true;
    main.m_AutoModeFl = false;
    for (const std::string& path : paths) {
        std::string folder;
        try {
            folder = main.fs().fullPathText(path);
        } catch (const platform::VbError& error) {
            std::cerr << "shiftwell: --path " << path << ": " << error.what() << std::endl;
            return kExitUsage;
        }
        if (main.ChooseManualFolder(folder) == ChosenFolder::MissingFiles) {
            std::cerr << "shiftwell: " << folder << ": " << main.lblCurrentlySelected()
                      << std::endl;
            return kExitFailed;
        }
        const std::string_view listed = platform::trimTrailingBlanks(folder);
        for (std::size_t i = 0; i < main.lstDestination.count(); ++i) {
            if (main.lstDestination.text(i) == listed) {
                main.lstDestination.setCurrentIndex(static_cast<int>(i));
                main.lstDestination.setTicked(i, true);
                main.SelectionListClick(main.lstDestination);
            }
        }
    }
    return -1;
}

int exitStatus(const RunOutcome& outcome) {
    switch (outcome.end) {
        case RunEnd::Planned:
            return kExitDone;
        case RunEnd::Completed:
            return outcome.fullyDone() ? kExitDone : kExitFailed;
        case RunEnd::OperatorExit:
            return kExitOperatorEnd;
        default:
            return kExitFailed;
    }
}

}  // namespace

int unattendedMain(const std::vector<std::string>& args) {
    UnattendedOptions options;
    try {
        options = parseUnattendedOptions(args);
    } catch (const UsageError& error) {
        return usageError(error.what());
    }
    if (options.help) {
        std::cout << unattendedHelp();
        return kExitDone;
    }
    if (!options.dryRun) {
        if (!options.programFile) {
            return usageError(
                "--program-file FILE is needed: the download of Quorvanta.Exe is not built into "
                "this Shiftwell yet");
        }
    }
    platform::Environment env;
    try {
        env = platform::makeEnvironment(options.platform, platform::ownExecutableFolder());
    } catch (const std::exception& error) {
        return usageError(error.what());
    }

    if (options.programFile && !env.fs->isFile(*options.programFile)) {
        return usageError("--program-file " + *options.programFile + ": no such file");
    }

    UnattendedView view(std::cout, std::cerr);
    UnattendedDialogs dialogs(std::cout, std::cerr,
                              options.acceptGblDeletion ? GblAnswer::Continue
                              : options.dryRun          ? GblAnswer::DryRun
                                                        : GblAnswer::Exit);
    FrmMain main(*env.fs, env.special, env.programFolder, view);
    main.setDryRun(options.dryRun);
    main.setPhases(RunPhases{nullptr, nullptr, nullptr, &dialogs});

    if (!main.StartUp()) {
        main.UnloadMainWindow();
        return kExitFailed;
    }
    if (!options.dryRun && !placeProgramFile(main, *options.programFile)) {
        main.UnloadMainWindow();
        return kExitFailed;
    }
    const int status = options.searchDrive ? searchAndTick(main, *options.searchDrive, std::cerr)
                                           : chooseFolders(main, options.paths);
    if (status >= 0) {
        main.UnloadMainWindow();
        return status;
    }
    const RunOutcome outcome = main.cmdContinueInstall_Click(RunOptions{options.dryRun});
    if (outcome.end == RunEnd::Planned) {
        for (const std::string& line : PlanLines(MakeRunPlan(main))) {
            std::cout << line << '\n';
        }
        std::cout.flush();
    }
    if (!main.mainWindowClosed()) {
        main.UnloadMainWindow();
    }
    return exitStatus(outcome);
}

}  // namespace shiftwell
