// The plan a dry run prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "run_test_support.h"
#include "shiftwell/run/run_plan.h"

namespace runtest {
namespace {

using Lines = std::vector<std::string>;

using RunPlanTest = RunSandbox;

TEST_F(RunPlanTest, InstallationsThenEveryFolderStepInRunOrder) {
    const std::string p = programFiles();
    const std::string d = documents();
    // The nested Rules\Sizing file makes the plan create each level of the new tree; the .GBL file
    // adds a delete step.
    box.writeFile("D:\\Trading\\Stocks\\Rules\\Sizing\\Half.siz", "x");
    box.writeFile("D:\\Trading\\Stocks\\Rules.GBL", "x");
    box.makeFolder("D:\\Trading\\Stocks\\Secret");
    box.setHidden("D:\\Trading\\Stocks\\Secret");  // not copied, so not planned
    box.makeFolder(p + "\\Quorvanta\\DataTables");
    box.makeFolder(d + "\\Quorvanta");  // exists: not created again
    // These two folders are the shared data folders, planned after both installations and the
    // removals.
    box.makeFolder("C:\\Data\\CLCDATA\\Stocks");
    box.makeFolder("C:\\Upgrade\\Rates");
    auto& m = start();
    listAuto({"D:\\Trading\\Stocks", p + "\\Quorvanta"}, {0, 1});
    m.lstAutoPaths.setCurrentIndex(0);
    m.m_GblFoundFl = true;  // the warning was accepted earlier
    RecordingPhases dialogs(m);  // answers the warning with Continue
    // Only the fourth slot is filled; planning uses the dialogs and needs no other phases.
    m.setPhases({nullptr, nullptr, nullptr, &dialogs});
    // The planning run fills the tables that MakeRunPlan reads next.
    ASSERT_EQ(m.cmdContinueInstall_Click(shiftwell::RunOptions{true}).end,
              shiftwell::RunEnd::Planned);

    const shiftwell::RunPlan plan = shiftwell::MakeRunPlan(m);

    ASSERT_EQ(plan.installations.size(), 2u);
    EXPECT_EQ(plan.installations[0].folder, "D:\\Trading\\Stocks");
    EXPECT_TRUE(plan.installations[0].moves);
    EXPECT_EQ(plan.installations[0].programFolder, p + "\\Quorvanta-01-Stocks");
    EXPECT_EQ(plan.installations[0].dataFolder, d + "\\Quorvanta-01-Stocks\\");
    EXPECT_EQ(plan.installations[1].folder, p + "\\Quorvanta");
    EXPECT_FALSE(plan.installations[1].moves);
    EXPECT_EQ(plan.installations[1].programFolder, p + "\\Quorvanta");
    EXPECT_EQ(plan.installations[1].dataFolder, d + "\\Quorvanta\\");

    const std::string n = p + "\\Quorvanta-01-Stocks";
    const std::string nd = d + "\\Quorvanta-01-Stocks";
    const std::string dataOnly = " (data files: all but program files and the upgrade log)";
    // The moved installation's program tree is created and copied first, then its data tree is
    // copied from the new program folder. The in-place installation creates only the missing
    // DataTables folder. Removals follow, then the shared folders.
    EXPECT_EQ(plan.steps,
              (Lines{
                  "create folder " + n,
                  "create folder " + n + "\\Rules",
                  "create folder " + n + "\\Rules\\Sizing",
                  "delete files D:\\Trading\\Stocks\\*.GBL (with their .001 files)",
                  "copy files D:\\Trading\\Stocks -> " + n + " (every file but the upgrade log)",
                  "create folder " + nd,
                  "create folder " + nd + "\\Rules",
                  "create folder " + nd + "\\Rules\\Sizing",
                  "copy files " + n + " -> " + nd + dataOnly,
                  "create folder " + d + "\\Quorvanta\\DataTables",
                  "delete files " + p + "\\Quorvanta\\*.GBL (with their .001 files)",
                  "copy files " + p + "\\Quorvanta -> " + d + "\\Quorvanta" + dataOnly,
                  "remove tree D:\\Trading\\Stocks",
                  "remove data files from " + n + " (program files stay)",
                  "remove data files from " + p + "\\Quorvanta (program files stay)",
                  "create folder " + d + "\\Data",
                  "create folder " + d + "\\Data\\CLCDATA",
                  "create folder " + d + "\\Data\\CLCDATA\\Stocks",
                  "copy files C:\\Data\\CLCDATA -> " + d +
                      "\\Data\\CLCDATA (every file but the upgrade log)",
                  "remove tree C:\\Data\\CLCDATA",
                  "create folder " + d + "\\Data\\Selects-CSI",
                  "create folder " + d + "\\Data\\Rates",
                  "copy files C:\\Upgrade\\Rates\\*.* -> " + d +
                      "\\Data\\Rates (files of the folder only)",
              }));
    // The printed plan opens with the dry-run line, then numbers the installations from 1.
    const Lines text = shiftwell::PlanLines(plan);
    EXPECT_EQ(text[0], "Dry run: nothing has been changed on disk.");
    EXPECT_EQ(text[1], "Installation 1: D:\\Trading\\Stocks");
}

// A link to a folder is never entered: a loop (a link to the folder's own
// parent) would otherwise nest the plan as deep as the host allows.
TEST_F(RunPlanTest, ALinkToAFolderIsPassedOverAndNamedOnce) {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows build makes no links (std::filesystem has no symbolic links there)";
#endif
    box.writeFile("D:\\Trading\\Stocks\\Rules\\A.sig", "x");
    // The link at Rules\Loop points back to D:\Trading, an ancestor of the installation, so
    // following it would loop.
    std::filesystem::create_directory_symlink(box.host("D:\\Trading"),
                                              box.host("D:\\Trading\\Stocks\\Rules\\Loop"));
    auto& m = start();
    listAuto({"D:\\Trading\\Stocks"}, {0});
    m.lstAutoPaths.setCurrentIndex(0);
    ASSERT_EQ(m.cmdContinueInstall_Click(shiftwell::RunOptions{true}).end,
              shiftwell::RunEnd::Planned);

    const Lines steps = shiftwell::MakeRunPlan(m).steps;

    const std::string link = "D:\\Trading\\Stocks\\Rules\\Loop";
    // The link must be named exactly once as passed over.
    EXPECT_EQ(std::count(steps.begin(), steps.end(),
                         "pass over " + link + " (a link to a folder, not entered)"),
              1)
        << ::testing::PrintToString(steps);
    // No step may reach inside the link, and no folder is created for it in the new tree.
    for (const std::string& step : steps) {
        EXPECT_EQ(step.find("Loop\\"), std::string::npos) << step;
        EXPECT_EQ(step.find("create folder " + programFiles() + "\\Quorvanta-01-Stocks\\Rules\\Loop"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace runtest
