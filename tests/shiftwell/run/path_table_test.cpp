// Data folders, destination numbers and names, and the *.Gbl probe.
#include <gtest/gtest.h>

#include "run_test_support.h"
#include "shiftwell/run/path_table.h"

namespace runtest {
namespace {

using shiftwell::TwoDigit;

TEST(TwoDigit, LastTwoDigitsOfZeroAndTheNumber) {
    const std::pair<int, const char*> cases[] = {
        {1, "01"}, {9, "09"}, {12, "12"}, {99, "99"}, {100, "00"}, {123, "23"}};
    for (const auto& [number, digits] : cases) {
        EXPECT_EQ(TwoDigit(number), digits) << number;
    }
}

using DestinationNaming = RunSandbox;

TEST_F(DestinationNaming, TakenNamesAreSkippedVisibleEntriesOnly) {
    const std::string p = programFiles();
    box.makeFolder(p + "\\Quorvanta-01-Stocks");
    box.writeFile(p + "\\QUORVANTA-02-STOCKS", "a file of that name");  // any letter case
    box.makeFolder(p + "\\Quorvanta-04-Stocks");
    box.makeFolder(p + "\\Quorvanta-03-Stocks");
    box.setHidden(p + "\\Quorvanta-03-Stocks");  // not seen by the search
    auto& m = start();

    std::int32_t number = 1;
    EXPECT_EQ(m.GetNextDestNumber(number, p, "Stocks"), 3);
    EXPECT_EQ(number, 3);
    number = 4;
    EXPECT_EQ(m.GetNextDestNumber(number, p, "Stocks"), 5);
    number = 1;
    EXPECT_EQ(m.GetNextDestNumber(number, p, "Bonds"), 1);
}

TEST_F(DestinationNaming, AllHundredNamesTakenIsAFailureNotAnEndlessSearch) {
    const std::string p = programFiles();
    for (int n = 0; n < 100; ++n) {
        box.makeFolder(shiftwell::DestinationFolder(p, n, "Stocks"));
    }
    auto& m = start();
    std::int32_t number = 7;
    EXPECT_EQ(m.GetNextDestNumber(number, p, "Stocks"), std::nullopt);
    EXPECT_EQ(number, 7);
    EXPECT_EQ(view.processing.back(), "GetNextDestNumber error: all 100 folder names " + p +
                                          "\\Quorvanta-NN-Stocks are taken.");
}

TEST_F(DestinationNaming, PastNinetyNineANameGivenEarlierInTheRunIsNotGivenAgain) {
    const std::string p = programFiles();
    for (int n = 2; n <= 100; ++n) {  // 02 to 99 and 00 exist; 01 is free on disk
        box.makeFolder(shiftwell::DestinationFolder(p, n, "Stocks"));
    }
    auto& m = start();
    std::int32_t number = 1;
    ASSERT_EQ(m.GetNextDestNumber(number, p, "Stocks"), 1);
    m.OldNewPathTbl[0].NewPath = shiftwell::DestinationFolder(p, 1, "Stocks");
    number = 2;  // 101 would be 01 again
    EXPECT_EQ(m.GetNextDestNumber(number, p, "Stocks"), std::nullopt);
}

TEST_F(DestinationNaming, DataFolderUnderDocuments) {
    auto& m = start();
    std::string dataPath;
    EXPECT_FALSE(m.GetDestinationPath("D:\\Trading\\Stocks\\", dataPath, 0));
    EXPECT_EQ(dataPath, documents() + "\\Stocks\\");
    EXPECT_EQ(m.OldNewPathTbl[0].DataPath, dataPath);
}

TEST_F(DestinationNaming, NoDocumentsFolderOrNoFolderNameIsAFailure) {
    platform::Settings settings;
    settings.documents = "C:\\" + std::string(300, 'd');  // does not fit the lookup
    auto& m = start(settings);
    std::string dataPath = "unchanged";
    EXPECT_TRUE(m.GetDestinationPath("D:\\Trading\\Stocks\\", dataPath, 0));
    EXPECT_EQ(dataPath, "unchanged");
    EXPECT_EQ(view.processing.back(),
              "GetDestinationPath error: the documents folder could not be found.");

    auto& m2 = start();
    EXPECT_TRUE(m2.GetDestinationPath("D:\\\\", dataPath, 0));
    EXPECT_EQ(view.processing.back(),
              "GetDestinationPath error: D:\\ has no folder name of its own.");
    EXPECT_EQ(m2.OldNewPathTbl[0].DataPath, "");
}

using GblProbe = RunSandbox;

TEST_F(GblProbe, OnlyVisibleFilesDirectlyInTheFolder) {
    struct Case {
        const char* file;  // under D:\Inst
        bool hidden;
        bool found;
    };
    const Case cases[] = {
        {"Rules.GBL", false, true},       {"rules.gbl", false, true},
        {"Sub\\Rules.GBL", false, false}, {"Rules.GBL", true, false},
        {"Rules.GBLX", false, false},     {"Notes.txt", false, false},
    };
    for (const Case& c : cases) {
        const std::string folder = "D:\\Inst" + std::to_string(&c - cases);
        box.writeFile(folder + "\\" + c.file, "x");
        if (c.hidden) box.setHidden(folder + "\\" + c.file);
        auto& m = start();
        m.ProbeGblFiles("  " + folder + "\\ ");
        EXPECT_EQ(m.m_GblFoundFl, c.found) << c.file << (c.hidden ? " hidden" : "");
    }
}

TEST_F(GblProbe, NeverClearsTheFlag) {
    auto& m = start();
    m.m_GblFoundFl = true;
    m.ProbeGblFiles("D:\\Empty");
    EXPECT_TRUE(m.m_GblFoundFl);
}

}  // namespace
}  // namespace runtest
