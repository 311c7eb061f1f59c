// `shiftwell --unattended`, started as operators start it: from Shiftwell's
// folder in a sandbox machine.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host_entry.h"
#include "platform/host_path_text.h"
#include "shiftwell/run/space_check.h"
#include "test_support/program_name.h"
#include "test_support/program_run.h"
#include "test_support/signed_program.h"
#include "world/standard_world.h"

namespace {

using Lines = std::vector<std::string>;

using Result = testsupport::ProgramResult;
using testsupport::newProgramContent;

// Each test gets a standard world, a stale Quorvanta.Exe beside Shiftwell, and a signed new
// program file whose key is set in shiftwell.ini.
class Unattended : public ::testing::Test {
protected:
    Unattended() : box(world::Sandbox::create("shiftwell-unattended")) {
        world::buildWorld(box, world::standardWorldSpec(std::filesystem::path(QV_DIST_DIR)));
#ifdef _WIN32
        // The Windows cross build has no Qt, so no Dirscout window: Shiftwell
        // only copies the file, and a stand-in does.
        box.writeFile("C:\\Upgrade\\Dirscout.Exe", "MZ Dirscout stand-in");
#endif
        // Giving the stale file other content lets a test see that start-up replaced it.
        box.writeFile("C:\\Upgrade\\Quorvanta.Exe", "MZ left from an earlier start");
        // The program file is placed only with a good signature: FILE.sig
        // beside it, the public key in Shiftwell's settings.
        newProgram = box.root() / "new-Quorvanta.Exe";
        // writeSignedProgram returns the key text, which goes into [download] signing_key so the
        // signature check can pass.
        const std::string key = testsupport::writeSignedProgram(newProgram, newProgramContent());
        box.writeFile("C:\\Upgrade\\shiftwell.ini", "[download]\nsigning_key = " + key + "\n");
    }

    // Started from Shiftwell's folder, as an operator starts it.
    Result run(const Lines& args) {
        // Unlike the search fixture, this one adds no --unattended, so each test passes it itself.
        Lines all = box.optionArgs();
        all.insert(all.end(), args.begin(), args.end());
        return testsupport::runProgram(box.host("C:\\Upgrade\\" + testsupport::programName("shiftwell")), all,
                                       box.host("C:\\Upgrade"));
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
    // Each option is matched as a part of the help text, so order and wording around it are free.
    for (const char* option : {"--unattended", "--path WINPATH", "--accept-gbl-deletion",
                               "--program-file FILE", "--dry-run", "--drive", "--config", "--help"}) {
        EXPECT_TRUE(has(r.out, option)) << option;
    }
#ifndef _WIN32
    // Only the build over Linux offers --prefix.
    EXPECT_TRUE(has(r.out, "--prefix")) << "a Wine prefix names the drives over Linux";
#endif
}

TEST_F(Unattended, UsageErrorsExitWithTwoAndChangeNothing) {
    // A listing taken before the run is compared with one taken after it, to show the run left the
    // machine as it was.
    const auto before = box.listing();
    // The missing file is named by host path, and its text is expected back inside the message.
    const std::string missing = platform::hostText(box.root() / "no-such-file");
    struct Case {
        Lines args;
        std::string message;
    };
    const Case cases[] = {
        {{"--unattended", "--bogus"}, "shiftwell: unknown option --bogus"},
        {{"--unattended", "--path"}, "shiftwell: --path needs a value"},
        {{"--unattended", "--program-file", missing, "--path", "D:\\Trading\\Stocks"},
         "shiftwell: --program-file " + missing + ": no such file"},
    };
    for (const Case& c : cases) {
        const Result r = run(c.args);
        // Usage errors, a missing program file included, exit with 2 before anything is touched.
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
    // The data folder's parent comes from the world, so the expected line is built from it.
    const std::string docs = world::defaultDocumentsFolder();
    // The new program folder is named Quorvanta-01-Stocks, with the number 01 and the old folder's
    // last name Stocks. The data folder under Documents gets the same name.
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

// A dry run places no program file, but counts the one it is given in each
// program folder; a Quorvanta.Exe left beside Shiftwell counts nothing.
TEST_F(Unattended, ADryRunCountsTheProgramFileItIsGiven) {
    // Sizes are counted in whole allocation units, with 1 byte as the unit when the host gives
    // none. With a unit of 4096, 10000 bytes round to 12288 and 300000 to 303104.
    const std::uint64_t unit = platform::hostAllocationUnit(box.root()).value_or(1);
    const auto rounded = [unit](std::uint64_t bytes) { return (bytes + unit - 1) / unit * unit; };
    // Dirscout.Exe is always counted, so its rounded length is part of every expected total.
    const std::uint64_t dirscout = rounded(std::filesystem::file_size(box.host("C:\\Upgrade\\Dirscout.Exe")));
    // Two lengths show that the total follows the given file and is no fixed figure.
    for (const std::uint64_t size : {std::uint64_t{10000}, std::uint64_t{300000}}) {
        const std::filesystem::path given = box.root() / ("given-" + std::to_string(size) + ".Exe");
        std::ofstream(given, std::ios::binary) << std::string(size, 'q');
        const Result r = run({"--unattended", "--dry-run", "--accept-gbl-deletion", "--path", "D:\\Trading\\Stocks",
                              "--program-file", given.string()});
        EXPECT_EQ(r.status, 0) << r.err;
        // GroupedBytes formats the figure exactly as the program prints it.
        const std::string counted = "program files " + shiftwell::GroupedBytes(rounded(size) + dirscout);
        EXPECT_TRUE(has(r.out, counted)) << counted << "\n--- in ---\n" << r.out;
    }
    // Told nothing, it says so and counts only Dirscout.Exe.
    const Result r = run({"--unattended", "--dry-run", "--accept-gbl-deletion", "--path", "D:\\Trading\\Stocks"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.err, "shiftwell: the length of the new program file is not known (no --program-file and no "
                           "[download] base_address): the plan counts nothing for it\n"))
        << r.err;
    // The stale Quorvanta.Exe beside Shiftwell adds nothing to the total.
    EXPECT_TRUE(has(r.out, "program files " + shiftwell::GroupedBytes(dirscout))) << r.out;
}

// A dry run answers nothing: it shows the warning, says where a real run
// would stop, and plans as after Continue.
TEST_F(Unattended, DryRunPastTheWarningPlansTheGblDeletions) {
    const auto before = box.listing();
    // Without --accept-gbl-deletion, the dry run meets the GBL warning.
    const Result r = run({"--unattended", "--dry-run", "--path", "D:\\Trading\\Stocks"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string warning = "Warning !!!:  *.GBL files were found";
    // Equal first and last positions mean the warning appears at most once. The next check makes
    // it exactly once.
    EXPECT_EQ(r.err.find(warning), r.err.rfind(warning)) << r.err;
    EXPECT_TRUE(has(r.err, warning)) << r.err;
    EXPECT_TRUE(has(r.err, "Dry run: a real run stops here unless Continue is chosen "
                           "(--accept-gbl-deletion)")) << r.err;
    // Past the warning, the plan still deletes the GBL files as Continue would.
    EXPECT_TRUE(has(r.out, "  delete files D:\\Trading\\Stocks\\*.GBL (with their .001 files)\n"))
        << r.out;
    EXPECT_EQ(box.listing(), before);
}

TEST_F(Unattended, APathIsTakenUnderItsSpellingOnDiskAndListedOnce) {
    // The first path differs from the folder on disk only in case, and the second names the same
    // folder again.
    const Result r = run({"--unattended", "--dry-run", "--path", "d:\\trading\\STOCKS", "--path",
                          "D:\\Trading\\Stocks"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "Adding Path: D:\\Trading\\Stocks\n")) << r.out;
    EXPECT_TRUE(has(r.out, "This path has already been added to list: D:\\Trading\\Stocks\n"))
        << r.out;
    EXPECT_TRUE(has(r.out, "Program folder: C:\\Program Files\\Quorvanta-01-Stocks (new)"))
        << r.out;
    // The duplicate adds no second installation, and the typed spelling never reaches the output.
    EXPECT_FALSE(has(r.out, "Installation 2:")) << r.out;
    EXPECT_FALSE(has(r.out, "STOCKS")) << r.out;
}

TEST_F(Unattended, AProgramFilesFolderOnADriveThatIsNotMappedIsNamedAtTheStart) {
    // These settings put Program Files on Q:, which the sandbox does not map.
    box.writeFile("C:\\Upgrade\\elsewhere.ini", "[paths]\nprogram_files=Q:\\Program Files\n");
    const auto before = box.listing();
    const Result r = run({"--unattended", "--config", box.host("C:\\Upgrade\\elsewhere.ini").string(),
                          "--path", "D:\\Trading\\Stocks", "--program-file", newProgram.string()});
    // The unmapped drive is reported at the start with exit 2, in one exact message, and nothing
    // changes.
    EXPECT_EQ(r.status, 2) << r.err;
    // Each system names its own way of mapping a drive.
#ifdef _WIN32
    const char* const mapIt = "connect the disk or map the network drive Q:";
#else
    const char* const mapIt = "map it with --drive Q=DIR or [drives] Q=DIR";
#endif
    EXPECT_EQ(r.err, std::string("shiftwell: the Program Files folder Q:\\Program Files lies on drive Q:, which is "
                                 "not mapped: ") +
                         mapIt + ", or name another folder with [paths] program_files\n");
    EXPECT_EQ(box.listing(), before);
}

// Without --accept-gbl-deletion, a real run stops at the warning with exit 3.
TEST_F(Unattended, DeclinedWarningExitsWithThreeAndChangesNothing) {
    const auto before = box.listing();
    const Result r = run({"--unattended", "--path", "D:\\Trading\\Stocks", "--program-file",
                          newProgram.string()});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(has(r.err, "Warning !!!:  *.GBL files were found in your current "
                           "installation(s).")) << r.err;
    // The message box's line breaks become " | ", and an empty line inside it leaves "|  |".
    EXPECT_TRUE(has(r.err, "with this installation. |  |  Click the Continue Button")) << r.err;
    // Start-up replaced the old program file (its signature now beside it)
    // and the chosen folder was logged.
    EXPECT_EQ(box.readFile("C:\\Upgrade\\Quorvanta.Exe"), newProgramContent());
    // set_symmetric_difference needs both listings sorted. It yields every name present in only
    // one of them.
    Lines changed;
    const auto after = box.listing();
    std::set_symmetric_difference(before.begin(), before.end(), after.begin(), after.end(),
                                  std::back_inserter(changed));
    // Quorvanta.Exe is not among the changed names, so its new content is checked above by reading
    // it.
    EXPECT_EQ(changed, (Lines{"C:\\Upgrade\\Quorvanta.Exe.sig", "C:\\Upgrade\\QuorvantaUpgrade.Log"}));
}

// The whole road without a window: relocation, removal, shared data,
// migration, retirement and deployment, then the change report.
TEST_F(Unattended, TheWholeUpgradeRunsToItsEnd) {
    // This is a real run that answers Continue through --accept-gbl-deletion.
    const Result r = run({"--unattended", "--accept-gbl-deletion", "--path", "D:\\Trading\\Stocks",
                          "--program-file", newProgram.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // No message box was shown, since message boxes print under the "QuorvantaUpgrade: " title.
    EXPECT_FALSE(has(r.err, "QuorvantaUpgrade: ")) << r.err;
    EXPECT_TRUE(has(r.out, "Transferring orders for date: ")) << r.out;
    EXPECT_TRUE(has(r.out, "Finished...\nBelow is a list of the folders and files that have been "
                           "changed.\n")) << r.out;
    const std::string program = "C:\\Program Files\\Quorvanta-01-Stocks";
    EXPECT_EQ(box.readFile(program + "\\Quorvanta.Exe"), newProgramContent());
    EXPECT_TRUE(box.exists(program + "\\Dirscout.Exe"));
    // The data files end up in the Documents folder, not beside the new program.
    EXPECT_FALSE(box.exists(program + "\\Notes.txt")) << "data files leave the program folder";
    EXPECT_TRUE(box.exists(world::defaultDocumentsFolder() + "\\Quorvanta-01-Stocks\\Quorvanta.mdb"));
    // The old folder loses its GBL and data files, but hidden files such as desktop.ini remain.
    EXPECT_FALSE(box.exists("D:\\Trading\\Stocks\\Rules.GBL"));
    EXPECT_FALSE(box.exists("D:\\Trading\\Stocks\\Notes.txt"));
    EXPECT_TRUE(box.exists("D:\\Trading\\Stocks\\desktop.ini")) << "hidden files stay";
    const std::string log = box.readFile("C:\\Upgrade\\QuorvantaUpgrade.Log");
    // The log's lines end in CR LF, and its last line marks the finish.
    EXPECT_TRUE(log.ends_with("Finished ************************\r\n")) << log;
}

// A folder that holds no installation files is refused with exit 1 and the window's own message.
TEST_F(Unattended, AFolderWithoutTheInstallationFilesIsRefused) {
    const Result r = run({"--unattended", "--path", "D:\\Trading", "--program-file",
                          newProgram.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "shiftwell: D:\\Trading: Selected Path does not contain correct files. Select "
              "another path.\n");
}

}  // namespace
