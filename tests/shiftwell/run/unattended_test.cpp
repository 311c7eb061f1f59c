// `shiftwell --unattended`, started as operators start it: from Shiftwell's
// folder in a sandbox machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "world/standard_world.h"

namespace {

using Lines = std::vector<std::string>;

// Holds the exit status and the captured standard output and standard error of one shiftwell run.
// status stays -1 when the process did not exit normally.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Wraps an argument in single quotes for the shell that std::system uses. Each quote inside
// becomes '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'.
std::string quoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

// Reads in binary mode, so line ends stay as they were written.
std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Unattended : public ::testing::Test {
protected:
    // Builds the standard world from the distribution folder. It then adds a stale program file in
    // Shiftwell's folder and a new one on D:, whose host path is kept for --program-file.
    Unattended() : box(world::Sandbox::create("shiftwell-unattended")) {
        world::buildWorld(box, world::standardWorldSpec(std::filesystem::path(QV_DIST_DIR)));
        box.writeFile("C:\\Upgrade\\Quorvanta.Exe", "MZ left from an earlier start");
        // On a drive of the sandbox, where the drive map reaches it.
        box.writeFile("D:\\Download\\new-Quorvanta.Exe", "MZ new Quorvanta program");
        newProgram = box.host("D:\\Download\\new-Quorvanta.Exe");
    }

    Result run(const Lines& args) {
        // The command is the sandbox's shiftwell by its host path, followed by the sandbox's own
        // options and then the test's arguments, each of them quoted.
        std::string command = quoted(box.host("C:\\Upgrade\\shiftwell").string());
        for (const std::string& a : box.optionArgs()) command += " " + quoted(a);
        for (const std::string& a : args) command += " " + quoted(a);
        const auto out = box.root() / "stdout.txt";
        const auto err = box.root() / "stderr.txt";
        // Both streams go to files under the sandbox root, which are read back and then removed
        // once the run ends.
        command += " >" + quoted(out.string()) + " 2>" + quoted(err.string());
        const int raw = std::system(command.c_str());
        // WIFEXITED and WEXITSTATUS decode the POSIX wait status that std::system returns. A run
        // ended by a signal gives -1.
        Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
        std::filesystem::remove(out);
        std::filesystem::remove(err);
        return r;
    }

    world::Sandbox box;
    std::filesystem::path newProgram;
};

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(Unattended, HelpListsEveryOption) {
    const Result r = run({"--unattended", "--help"});
    EXPECT_EQ(r.status, 0);
    // Each option appears with its value placeholder, exactly as the help text must show it.
    for (const char* option : {"--unattended", "--path WINPATH", "--accept-gbl-deletion",
                               "--program-file FILE", "--dry-run", "--drive", "--prefix",
                               "--config", "--help"}) {
        EXPECT_TRUE(has(r.out, option)) << option;
    }
}

TEST_F(Unattended, UsageErrorsExitWithTwoAndChangeNothing) {
    // Each usage error must exit with 2, put its message on standard error and leave the sandbox
    // listing as it was.
    const auto before = box.listing();
    struct Case {
        Lines args;
        const char* message;
    };
    const Case cases[] = {
        {{"--unattended", "--bogus"}, "shiftwell: unknown option --bogus"},
        {{"--unattended", "--path"}, "shiftwell: --path needs a value"},
        {{"--unattended", "--path", "D:\\Trading\\Stocks"},
         "shiftwell: --program-file FILE is needed"},
        {{"--unattended", "--program-file", "/no/such/file", "--path", "D:\\Trading\\Stocks"},
         "shiftwell: --program-file /no/such/file: no such file"},
    };
    for (const Case& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_TRUE(has(r.err, c.message)) << r.err;
    }
    EXPECT_EQ(box.listing(), before);
}

TEST_F(Unattended, DryRunPrintsThePlanAndChangesNothing) {
    const auto before = box.listing();
    const Result r = run({"--unattended", "--dry-run", "--accept-gbl-deletion", "--path",
                          "D:\\Trading\\Stocks", "--path", "C:\\Program Files\\Quorvanta",
                          "--program-file", newProgram.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string docs = world::defaultDocumentsFolder();
    // Each piece is matched as a substring, so the plan may hold other lines between them. docs is
    // the documents folder the standard world uses.
    for (const std::string& line :
         {std::string("Adding Path: D:\\Trading\\Stocks\n"),
          std::string("Locating Paths for Source and Destination.\nCreating New Paths.\n"),
          std::string("Installation 1: D:\\Trading\\Stocks\n  Moves to Program Files: yes\n"
                      "  Program folder: C:\\Program Files\\Quorvanta-01-Stocks (new)\n"
                      "  Data folder: ") +
              docs + "\\Quorvanta-01-Stocks\\\n",
          std::string("  remove tree D:\\Trading\\Stocks\n")}) {
        EXPECT_TRUE(has(r.out, line)) << line << "\n--- in ---\n" << r.out;
    }
    EXPECT_EQ(box.listing(), before);
}

// A dry run answers nothing: it shows the warning, says where a real run
// would stop, and plans as after Continue.
TEST_F(Unattended, DryRunPastTheWarningPlansTheGblDeletions) {
    const auto before = box.listing();
    const Result r = run({"--unattended", "--dry-run", "--path", "D:\\Trading\\Stocks"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string warning = "Warning !!!:  *.GBL files were found";
    // find and rfind agreeing means the warning appears at most once; the next check requires it
    // to appear.
    EXPECT_EQ(r.err.find(warning), r.err.rfind(warning)) << r.err;
    EXPECT_TRUE(has(r.err, warning)) << r.err;
    EXPECT_TRUE(has(r.err, "Dry run: a real run stops here unless Continue is chosen "
                           "(--accept-gbl-deletion)")) << r.err;
    EXPECT_TRUE(has(r.out, "  delete files D:\\Trading\\Stocks\\*.GBL (with their .001 files)\n"))
        << r.out;
    EXPECT_EQ(box.listing(), before);
}

TEST_F(Unattended, DeclinedWarningExitsWithThreeAndChangesNothing) {
    const auto before = box.listing();
    const Result r = run({"--unattended", "--path", "D:\\Trading\\Stocks", "--program-file",
                          newProgram.string()});
    // Without --accept-gbl-deletion, the warning counts as declined and the run ends with status
    // 3.
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(has(r.err, "Warning !!!:  *.GBL files were found in your current "
                           "installation(s).")) << r.err;
    EXPECT_TRUE(has(r.err, "with this installation. |  |  Click the Continue Button")) << r.err;
    // Start-up replaced the old program file and the chosen folder was logged.
    EXPECT_EQ(box.readFile("C:\\Upgrade\\Quorvanta.Exe"), "MZ new Quorvanta program");
    Lines changed;
    const auto after = box.listing();
    // set_symmetric_difference requires sorted ranges. It collects the entries found in only one
    // of the two listings, and the log must be the only one.
    std::set_symmetric_difference(before.begin(), before.end(), after.begin(), after.end(),
                                  std::back_inserter(changed));
    EXPECT_EQ(changed, Lines{"C:\\Upgrade\\QuorvantaUpgrade.Log"});
}

TEST_F(Unattended, ARunStopsLoudlyAtTheFirstPhaseNotBuilt) {
    // With the deletion accepted, the run passes the warning and then ends with status 1 at
    // validateMDB.
    const Result r = run({"--unattended", "--accept-gbl-deletion", "--path", "D:\\Trading\\Stocks",
                          "--program-file", newProgram.string()});
    EXPECT_EQ(r.status, 1);
    const std::string message =
        "validateMDB is not built into this Shiftwell yet; the run stops here.";
    EXPECT_TRUE(has(r.err, "QuorvantaUpgrade: " + message + "\n")) << r.err;
    // Relocation, removal and the shared data phase ran before it.
    EXPECT_TRUE(has(r.out, "Adding Data\\ClcData data files.\n" + message + "\n")) << r.out;
    const std::string log = box.readFile("C:\\Upgrade\\QuorvantaUpgrade.Log");
    // The log uses CR LF and closes the run with its Finished line right after the message.
    EXPECT_TRUE(has(log, message + "\r\nFinished ************************\r\n")) << log;
    // The earlier phases must have taken away Rules.GBL and Notes.txt while desktop.ini stays.
    EXPECT_FALSE(box.exists("D:\\Trading\\Stocks\\Rules.GBL"));
    EXPECT_TRUE(box.exists("D:\\Trading\\Stocks\\desktop.ini"));
    EXPECT_FALSE(box.exists("D:\\Trading\\Stocks\\Notes.txt"));
}

TEST_F(Unattended, AFolderWithoutTheInstallationFilesIsRefused) {
    const Result r = run({"--unattended", "--path", "D:\\Trading", "--program-file",
                          newProgram.string()});
    EXPECT_EQ(r.status, 1);
    // The whole of standard error is compared, so nothing but this one line may be printed there.
    EXPECT_EQ(r.err,
              "shiftwell: D:\\Trading: Selected Path does not contain correct files. Select "
              "another path.\n");
}

}  // namespace
