// The progress channel, the upgrade log, the change report and the file routines.
#include <gtest/gtest.h>

#include "run_test_support.h"
#include "shiftwell/run/upgrade_log.h"

namespace runtest {
namespace {

using Lines = std::vector<std::string>;
const std::string kMainLog = "C:\\Upgrade\\QuorvantaUpgrade.Log";
const std::string kHeader = "Opened: 03-14-2008  17:05:09";
const std::string kRule = "************************";

TEST(LogHeader, DateAndTimeForms) {
    std::tm t = fixedTime();
    EXPECT_EQ(shiftwell::logHeaderLine(t), "Opened: 03-14-2008  17:05:09");
    t.tm_mon = 11;
    t.tm_mday = 1;
    t.tm_hour = 0;
    t.tm_min = 0;
    t.tm_sec = 0;
    EXPECT_EQ(shiftwell::logHeaderLine(t), "Opened: 12-01-2008  00:00:00");
}

using UpgradeLogTest = RunSandbox;

TEST_F(UpgradeLogTest, HeaderLinesAndClosingLineAndASecondStartAppends) {
    box.writeFile(kMainLog, "earlier content\r\n");
    {
        auto& m = start();
        m.WriteLog("first line");
        m.WriteLog("second line");
        m.UnloadMainWindow();
    }
    EXPECT_EQ(lines(kMainLog), (Lines{"earlier content", kHeader, kRule, "first line",
                                      "second line", "Finished ************************"}));
    {
        auto& m = start();
        m.WriteLog("next start");
        m.UnloadMainWindow();
    }
    const Lines all = lines(kMainLog);
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ((Lines{all.begin() + 6, all.end()}),
              (Lines{kHeader, kRule, "next start", "Finished ************************"}));
}

TEST_F(UpgradeLogTest, NoClosingLineWhenTheLogWasNeverOpened) {
    auto& m = start();
    m.UnloadMainWindow();
    EXPECT_FALSE(box.exists(kMainLog));
}

TEST_F(UpgradeLogTest, InstallationLogFollowsInstPath) {
    box.makeFolder("D:\\One");
    box.makeFolder("D:\\Two");
    auto& m = start();
    m.WriteLog("main only");
    m.m_InstPath = "D:\\One\\";  // with its trailing backslash
    m.WriteLog("to one");
    m.CloseInstLog();
    m.m_InstPath = "D:\\Two";  // without
    m.WriteLog("to two");
    m.WriteLog("again two");

    EXPECT_EQ(lines(kMainLog),
              (Lines{kHeader, kRule, "main only", "to one", "to two", "again two"}));
    EXPECT_EQ(lines("D:\\One\\QuorvantaUpgrade.Log"), (Lines{kHeader, kRule, "to one"}));
    EXPECT_EQ(lines("D:\\Two\\QuorvantaUpgrade.Log"),
              (Lines{kHeader, kRule, "to two", "again two"}));

    // Worked on twice: a second header.
    m.CloseInstLog();
    m.m_InstPath = "D:\\One";
    m.WriteLog("back to one");
    EXPECT_EQ(lines("D:\\One\\QuorvantaUpgrade.Log"),
              (Lines{kHeader, kRule, "to one", kHeader, kRule, "back to one"}));
}

TEST_F(UpgradeLogTest, ALogThatCannotBeOpenedIsReportedOnceAndNeverStopsTheWrites) {
    // A folder where the main log's file should be: no file can be opened there.
    box.makeFolder("C:\\Upgrade\\QuorvantaUpgrade.Log");
    auto& m = start();
    m.m_InstPath = "D:\\Missing";
    m.WriteLog("one");
    m.WriteLog("two");
    m.UnloadMainWindow();
    EXPECT_EQ(view.processing,
              (Lines{"WriteLog error: 75 Path/File access error " + kMainLog,
                     "WriteLog error: 76 Path not found D:\\Missing\\QuorvantaUpgrade.Log"}));
    EXPECT_FALSE(box.exists("D:\\Missing"));
}

TEST_F(UpgradeLogTest, DryRunWritesNoLog) {
    auto& m = start();
    m.setDryRun(true);
    m.WriteLog("not written");
    m.UnloadMainWindow();
    EXPECT_FALSE(box.exists(kMainLog));
}

using ProgressChannel = RunSandbox;

TEST_F(ProgressChannel, ReportGoesToListStatusAndLogInThatOrder) {
    auto& m = start();
    m.Report("Step one.");
    EXPECT_EQ(view.processing, Lines{"Step one."});
    EXPECT_EQ(m.lblStatus(), "Step one.");
    EXPECT_EQ(lines(kMainLog).back(), "Step one.");
    EXPECT_EQ(m.lstProcessing.currentIndex(), 0);
}

TEST_F(ProgressChannel, ChangeReportStartsAtIndexZero) {
    auto& m = start();
    EXPECT_EQ(m.ChangeList, Lines{""});
    m.AddChangeItem("first");
    EXPECT_EQ(m.ChangeList, Lines{"first"});
    m.AddChangeItem("second");
    EXPECT_EQ(m.ChangeList, (Lines{"first", "second"}));
    // An empty entry after the first keeps its place.
    m.AddChangeItem("");
    m.AddChangeItem("fourth");
    EXPECT_EQ(m.ChangeList, (Lines{"first", "second", "", "fourth"}));
}

using FileRoutines = RunSandbox;

TEST_F(FileRoutines, FilesFoldersHiddenEntriesAndErrors) {
    box.writeFile("D:\\Inst\\Quorvanta.Exe", "MZ");
    box.writeFile("D:\\Inst\\Secret.txt", "x");
    box.setHidden("D:\\Inst\\Secret.txt");
    box.makeFolder("D:\\Inst\\Rules");
    box.makeFolder("D:\\Inst\\Hidden");
    box.setHidden("D:\\Inst\\Hidden");
    auto& m = start();

    struct Case {
        const char* path;
        bool file;
        bool anything;
    };
    const Case cases[] = {
        {"D:\\Inst\\Quorvanta.Exe", true, true},
        {"d:\\inst\\QUORVANTA.EXE", true, true},  // letter case ignored
        {"D:\\Inst\\Rules", false, true},         // a folder is no file
        {"D:\\Inst\\Secret.txt", false, false},   // hidden
        {"D:\\Inst\\Hidden", false, false},
        {"D:\\Inst\\*.exe", true, true},  // wildcards in the last component
        {"D:\\Inst\\Nothing", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.fileExist(c.path), c.file) << c.path;
        EXPECT_EQ(m.DirectoryExist(c.path), c.anything) << c.path;
    }
    EXPECT_EQ(m.lblStatus(), "Status...");

    EXPECT_FALSE(m.fileExist("Q:\\x"));
    EXPECT_EQ(m.lblStatus(), "Error in fileExist: 52");
    EXPECT_FALSE(m.DirectoryExist("Q:\\x"));
    EXPECT_EQ(m.lblStatus(), "Error in DirectoryExist: 52");
}

TEST_F(FileRoutines, RestoreAppDirReturnsToTheProgramFolder) {
    box.makeFolder("D:\\Elsewhere");
    auto& m = start();
    EXPECT_EQ(m.m_AppPath, "C:\\Upgrade\\");
    fs->setCurrentDirectory("D:\\Elsewhere");
    m.RestoreAppDir();
    EXPECT_EQ(fs->curDir(), "C:\\Upgrade");
}

TEST_F(FileRoutines, StartUpAndShutDownDeleteTheirFilesUnlessDryRun) {
    const platform::SpecialFolders folders{platform::Settings{}};
    for (const bool dryRun : {true, false}) {
        box.writeFile("C:\\Upgrade\\Quorvanta.Exe", "MZ old");
        box.writeFile("C:\\Upgrade\\Whatever2.txt", "temp");
        shiftwell::FrmMain m(*fs, folders, "C:\\Upgrade", view, fixedTime);
        m.setDryRun(dryRun);
        ASSERT_TRUE(m.StartUp());
        EXPECT_EQ(box.exists("C:\\Upgrade\\Quorvanta.Exe"), dryRun);
        m.UnloadMainWindow();
        EXPECT_EQ(box.exists("C:\\Upgrade\\Whatever2.txt"), dryRun);
    }
}

}  // namespace
}  // namespace runtest
