// `shiftwell --unattended`: start-up, the new program file downloaded (or
// taken from --program-file) and verified, the installation folders chosen as
// in manual mode, the run, shut-down.
#include "shiftwell/unattended/unattended_main.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "shiftwell/unattended/unattended_view.h"
#include "platform/host_path_text.h"
#include "platform/start_check.h"
#include "platform/stop_signal.h"
#include "platform/vb_error.h"
#include "platform/win_path.h"
#include "shiftwell/run/frm_main.h"
#include "shiftwell/run/run_plan.h"
#include "shiftwell/run/run_report.h"
#include "shiftwell/run/run_status.h"
#include "shiftwell/assembly/run_assembly.h"
#include "shiftwell/discovery/manual_mode.h"
#include "shiftwell/download/download_facility.h"
#include "shiftwell/download/download_file.h"
#include "shiftwell/download/program_file_check.h"
#include "shiftwell/download/request_address.h"
#include "shiftwell/download/verified_placement.h"
#include "shiftwell/unattended/planned_program_file.h"
#include "shiftwell/unattended/unattended_search.h"

namespace shiftwell {
namespace {

int usageError(const std::string& message) {
    std::cerr << "shiftwell: " << message << "\nTry: shiftwell --help" << std::endl;
    return kExitUsage;
}

// The download's message boxes, as the run's: "TITLE: text" on stderr.
class BoxOutlet final : public download::DownloadOutlet {
public:
    explicit BoxOutlet(RunContext& context) : context_(context) {}
    void messageBox(const std::string& text, const std::string& title, download::BoxIcon) override {
        context_.MsgBox(text, title);
    }

private:
    RunContext& context_;
};

std::optional<std::vector<std::uint8_t>> readHostFile(const std::string& file) {
    std::ifstream in(platform::hostPath(file), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The new program file into Shiftwell's folder: downloaded as frmMsg does,
// or taken from a host file with its signature beside it in FILE.sig. Either
// way only a verified file is placed.
bool obtainProgramFile(FrmMain& main, const platform::DownloadSettings& settings,
                       const std::optional<std::string>& programFile) {
    BoxOutlet outlet(main);
    const std::string destination = download::destinationPath(main.programFolder());
    if (!programFile) {
        const download::DownloadSetup setup{download::TransferLimits::from(settings), settings.signingKey};
        if (!download::DownloadFile(download::requestAddress(settings), destination, main.fs(), setup,
                                    outlet)) {
            return false;
        }
        main.MsgBox("Download Complete", "Done");
        return true;
    }
    const auto file = readHostFile(*programFile);
    if (!file) {
        download::ReportUnverified(*programFile, "it cannot be read", outlet);
        return false;
    }
    const std::string signatureFile = download::signaturePathOf(*programFile);
    return download::PlaceVerifiedFile(main.fs(), *file, readHostFile(signatureFile), signatureFile,
                                       settings.signingKey, *programFile, destination, outlet);
}

// Adds each folder as the folder list does in manual mode, then ticks it.
// Returns an exit status, or -1 when every folder is ticked.
int chooseFolders(FrmMain& main, const std::vector<std::string>& paths) {
    main.m_ManualModeFl = true;
    main.m_AutoModeFl = false;
    for (const std::string& path : paths) {
        std::string folder;
        try {
            // Under its spelling on disk, as the folder list shows it, so one
            // folder typed in two spellings is one installation.
            folder = main.fs().spellingOnDisk(path).text();
        } catch (const platform::VbError& error) {
            std::cerr << "shiftwell: --path " << path << ": " << error.what() << std::endl;
            return kExitUsage;
        }
        if (ChooseManualFolder(main, folder) == ChosenFolder::MissingFiles) {
            std::cerr << "shiftwell: " << folder << ": " << main.lblCurrentlySelected()
                      << std::endl;
            return kExitFailed;
        }
        const std::string_view listed = platform::trimTrailingBlanks(folder);
        for (std::size_t i = 0; i < main.lstDestination.count(); ++i) {
            if (main.lstDestination.text(i) == listed) {
                main.lstDestination.setCurrentIndex(static_cast<int>(i));
                main.lstDestination.setTicked(i, true);
                SelectionListClick(main, main.lstDestination);
            }
        }
    }
    return -1;
}

// The folders of `paths` that the stopped run had taken (moved away, or
// upgraded by its finishing) are its, not a new selection's.
std::vector<std::string> pathsNotTaken(const FrmMain& main, const std::vector<std::string>& paths) {
    const std::vector<std::string> taken = main.StoppedRunFolders();
    std::vector<std::string> left;
    for (const std::string& path : paths) {
        std::string full;
        try {
            full = RecordedFolder(main.fs().fullPathText(path));
        } catch (const platform::VbError&) {
            left.push_back(path);  // said when the folder is chosen
            continue;
        }
        bool isTaken = false;
        for (const std::string& folder : taken) {
            isTaken = isTaken || platform::equalsNoCase(folder, full);
        }
        if (isTaken) {
            std::cout << "Taken by the earlier run: " << path << '\n';
        } else {
            left.push_back(path);
        }
    }
    std::cout.flush();
    return left;
}

// The problems of the run, last on standard error, so that an operator
// sees at the end of the output what needs a look.
void printProblems(const RunOutcome& outcome, const RunRecord& record, std::ostream& err) {
    if (record.problems().empty()) {
        return;
    }
    err << (outcome.end == RunEnd::Completed ? "shiftwell: the run reached its end with problems:\n"
                                             : "shiftwell: the run stopped with problems:\n");
    for (const std::string& line : record.problemLines()) {
        err << line << '\n';
    }
    err.flush();
}

// The report for tools, when --report asked for it. A report that cannot be
// written is said on standard error; the run's status stays what it was.
void writeReport(const std::optional<std::string>& file, const FrmMain& main, std::string_view end,
                 RunStatus status) {
    if (!file) {
        return;
    }
    std::ofstream out(platform::hostPath(*file), std::ios::binary | std::ios::trunc);
    out << RunReportJson(main, end, status);
    out.close();
    if (!out) {
        std::cerr << "shiftwell: --report " << *file << ": cannot be written" << std::endl;
    }
}

// The end of the run: its plan or the changes it made before it stopped,
// shut-down, the problems, the report and the exit status.
int ended(FrmMain& main, const UnattendedOptions& options, RunOutcome outcome,
          const platform::DownloadSettings& download) {
    if (outcome.end == RunEnd::Planned) {
        // The new program file is not placed: the plan is told its length.
        const RunPlan plan =
            MakeRunPlan(main, PlannedProgramFileBytes(download, options.programFile, std::cerr));
        for (const std::string& line : PlanLines(plan)) {
            std::cout << line << '\n';
        }
        std::cout.flush();
        outcome = PlannedOutcome(main, plan);
    }
    // A run that stopped before its change report still changed the disk:
    // say what, so the operator need not read the log for it.
    if (outcome.end == RunEnd::PhaseFailed && !main.ChangeList.empty() &&
        !main.ChangeList[0].empty()) {
        std::cout << "Changes made before the run stopped:\n";
        for (const std::string& entry : main.ChangeList) {
            std::cout << entry << '\n';
        }
        std::cout.flush();
    }
    if (!main.mainWindowClosed()) {
        main.UnloadMainWindow();
    }
    printProblems(outcome, main.record(), std::cerr);
    const RunStatus runStatus = RunStatusOf(outcome, main.record());
    writeReport(options.reportFile, main, RunEndName(outcome.end), runStatus);
    return static_cast<int>(runStatus);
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
    platform::Environment env;
    try {
        env = platform::makeEnvironment(options.platform, platform::ownExecutableFolder());
    } catch (const std::exception& error) {
        return usageError(error.what());
    }

    // The Program Files and documents folders must lie on mapped drives;
    // each problem names the setting that mends it.
    const std::vector<std::string> driveProblems = platform::checkDrivesAtStart(
        env, {platform::csidl::kProgramFiles, platform::csidl::kPersonal});
    for (const std::string& problem : driveProblems) {
        std::cerr << "shiftwell: " << problem << std::endl;
    }
    if (!driveProblems.empty()) {
        return kExitUsage;
    }
    // --program-file names a host file, read as one: not a path on the
    // machine's drives, which the drive map may lay elsewhere.
    if (options.programFile) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(platform::hostPath(*options.programFile), ec)) {
            return usageError("--program-file " + *options.programFile + ": no such file");
        }
    }

    UnattendedView view(std::cout, std::cerr);
    UnattendedDialogs dialogs(std::cout, std::cerr,
                              options.acceptGblDeletion ? GblAnswer::Continue
                              : options.dryRun          ? GblAnswer::DryRun
                                                        : GblAnswer::Exit);
    FrmMain main(*env.fs, env.special, env.programFolder, view);
    // Ctrl+C or a service manager's stop: the run stops at its next safe
    // point and says which installations starting again finishes.
    main.setStopSignal(&platform::installStopSignals());
    main.setSigningKeys(env.settings.download.signingKey);
    main.setDryRun(options.dryRun);
    const RunAssembly assembly(main, dialogs);

    // Before the run begins, a stop still leaves a report that says so.
    const auto notStarted = [&](int status) {
        writeReport(options.reportFile, main, "NotStarted", static_cast<RunStatus>(status));
        return status;
    };
    if (!main.StartUp()) {
        main.UnloadMainWindow();
        return notStarted(kExitFailed);
    }
    main.TellOfStoppedRun();
    if (download::InstallInetControl(main) ||
        (!options.dryRun && !obtainProgramFile(main, env.settings.download, options.programFile))) {
        main.UnloadMainWindow();
        return notStarted(kExitFailed);
    }
    std::optional<RunOutcome> finishing;
    if (main.stoppedRunPending() && !options.dryRun) {
        finishing = main.FinishStoppedRun();
        if (main.stoppedRunPending() || main.mainWindowClosed()) {
            return ended(main, options, *finishing, env.settings.download);
        }
    } else if (main.stoppedRunPending()) {
        std::cout << "Dry run: a real run first finishes the installations named above, then "
                     "plans the rest.\n";
    }
    // The same command given again after a stop names folders the earlier
    // run has moved away: they are its, finished now.
    const std::vector<std::string> paths = pathsNotTaken(main, options.paths);
    if (!options.searchDrive && paths.empty()) {
        if (finishing) {
            return ended(main, options, *finishing, env.settings.download);
        }
        std::cout << "Nothing is left to upgrade: an earlier run upgraded every folder named.\n";
        main.UnloadMainWindow();
        return notStarted(kExitDone);
    }
    const int status = options.searchDrive ? searchAndTick(main, *options.searchDrive, std::cerr)
                                           : chooseFolders(main, paths);
    if (status >= 0) {
        main.UnloadMainWindow();
        return notStarted(status);
    }
    return ended(main, options, main.cmdContinueInstall_Click(RunOptions{options.dryRun}), env.settings.download);
}

}  // namespace shiftwell
