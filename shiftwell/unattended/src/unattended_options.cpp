// The command line of `shiftwell --unattended`.
#include <cctype>
#include <filesystem>
#include <string>

#include "platform/host_path_text.h"
#include "shiftwell/unattended/unattended_main.h"

namespace shiftwell {
namespace {

// The value of an option given as "--opt value" or "--opt=value".
bool takeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& option,
               std::string& value) {
    // Matches args[i] against one option in either form. In the separate form it advances i past
    // the value, so the caller's loop skips it, and it throws when the option is the last
    // argument. It returns false, leaving i untouched, when the argument is some other option.
    const std::string& arg = args[i];
    if (arg == option) {
        if (i + 1 >= args.size()) {
            throw UsageError(option + " needs a value");
        }
        value = args[++i];
        return true;
    }
    // rfind at position 0 tests only the prefix, so "--path=D:\x" gives "D:\x" while "--pathx"
    // matches neither form. An empty value after "=" comes back empty, and every caller rejects
    // it.
    if (arg.rfind(option + "=", 0) == 0) {
        value = arg.substr(option.size() + 1);
        return true;
    }
    return false;
}

}  // namespace

// Platform options are taken out first and only the rest is checked here. An invalid_argument from
// that step is rethrown as UsageError, so the caller handles it like any other bad command line.
UnattendedOptions parseUnattendedOptions(const std::vector<std::string>& args) {
    UnattendedOptions options;
    std::vector<std::string> rest;
    try {
        options.platform = platform::takePlatformOptions(args, rest);
    } catch (const std::invalid_argument& error) {
        throw UsageError(error.what());
    }
    // Options may come in any order. Repeated flags change nothing, and --path may repeat,
    // appending in order. A repeated --search, --program-file or --report keeps the last value.
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const std::string& arg = rest[i];
        std::string value;
        // Skipped, so it may stand anywhere among the options.
        if (arg == "--unattended") {
            continue;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--accept-gbl-deletion") {
            options.acceptGblDeletion = true;
        } else if (arg == "--dry-run") {
            options.dryRun = true;
        } else if (takeValue(rest, i, "--path", value)) {
            if (value.empty()) {
                throw UsageError("--path needs a folder");
            }
            options.paths.push_back(value);
        } else if (takeValue(rest, i, "--search", value)) {
            // Accepts "D:" or a bare letter such as "d". "D:\" (three characters) and "DD" fail
            // this test, and "1:" passes it but fails the letter check.
            const bool drive = (value.size() == 2 && value[1] == ':') || value.size() == 1;
            // An empty value already fails the drive test, so value[0] is never read on it.
            if (!drive || std::isalpha(static_cast<unsigned char>(value[0])) == 0) {
                throw UsageError("--search needs a drive such as D:, not " + value);
            }
            // Stored upper case, so "d" and "d:" both give 'D'.
            options.searchDrive = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
        } else if (takeValue(rest, i, "--program-file", value)) {
            if (value.empty()) {
                throw UsageError("--program-file needs a file");
            }
            // Relative to where the program was started, before start-up
            // makes Shiftwell's folder the current directory.
            options.programFile = platform::hostText(std::filesystem::absolute(platform::hostPath(value)));
        } else if (takeValue(rest, i, "--report", value)) {
            if (value.empty()) {
                throw UsageError("--report needs a file");
            }
            // A relative report path such as out.json resolves against the starting directory, for
            // the same reason as --program-file.
            options.reportFile = platform::hostText(std::filesystem::absolute(platform::hostPath(value)));
        } else if (arg.rfind("-", 0) == 0) {
            throw UsageError("unknown option " + arg);
        } else {
            throw UsageError("unexpected argument " + arg);
        }
    }
    // Checked after the whole loop, so the two are refused in either order.
    if (options.searchDrive && !options.paths.empty()) {
        throw UsageError("--search and --path do not go together");
    }
    return options;
}

// The fixed option list is followed by the platform options' help and then the notes on output and
// exit statuses. The text is returned, and unattendedMain prints it to standard output for --help.
std::string unattendedHelp() {
    return std::string(
               "Usage: shiftwell --unattended [options]\n"
               "Upgrades the Quorvanta installations named with --path, without windows. The new\n"
               "Quorvanta.Exe is downloaded from [download] base_address of the settings and\n"
               "placed only when its signature verifies with [download] signing_key.\n"
               "\n"
               "  --unattended       run without windows (required for everything below)\n"
               "  --path WINPATH     an installation folder to upgrade, such as D:\\Trading\\Stocks\n"
               "                     (repeatable); it must hold Quorvanta.Exe and Quorvanta.mdb\n"
               "  --search L:        search drive L: as the window's auto search does and upgrade\n"
               "                     every installation found (instead of --path)\n"
               "  --accept-gbl-deletion\n"
               "                     answer the *.GBL warning with Continue (without it: Exit;\n"
               "                     a dry run plans as after Continue)\n"
               "  --program-file FILE\n"
               "                     the new Quorvanta.Exe from a file instead of the download;\n"
               "                     like a download it must verify, with its signature file\n"
               "                     (sign-release) in FILE.sig\n"
               "  --dry-run          print the plan (with the bytes to write and free on each\n"
               "                     drive) and change nothing on disk; the new Quorvanta.Exe\n"
               "                     is counted by the length of --program-file, else by the\n"
               "                     length its signature file on the server announces; a plan\n"
               "                     that does not fit ends with exit status 1, as the run would\n"
               "  --report FILE      write the run's report for tools to FILE (JSON: each\n"
               "                     installation's folders and phases, records moved, files\n"
               "                     kept back, the shared data, the change report, the problems\n"
               "                     and the exit status; see the README)\n"
               "  --help             this text\n") +
           platform::kPlatformOptionsHelp +
           "\n"
           "Output: processing-list lines and the change report on standard output; status\n"
           "texts as \"Status: text\" and message boxes as \"TITLE: text\" lines on standard\n"
           "error.\n"
           "The problems a run met (steps that failed, files kept back, installations\n"
           "skipped or not reached, a database not migrated) end its output on standard\n"
           "error, one a line, after \"shiftwell: the run reached its end with problems:\".\n"
           "Exit status: 0 the run reached its end with every installation upgraded through\n"
           "every step, 1 it stopped early or failed (not enough space on a drive included:\n"
           "then nothing was changed), 2 usage error, 3 the *.GBL warning was\n"
           "declined, 4 the run reached its end with problems, 5 the run was stopped (Ctrl+C,\n"
           "a stop signal) at a safe point: running shiftwell again finishes the installations\n"
           "it left. An earlier run left unfinished is finished first, before the folders\n"
           "named here; a --path it had already moved away counts as taken by it.\n";
}

}  // namespace shiftwell
