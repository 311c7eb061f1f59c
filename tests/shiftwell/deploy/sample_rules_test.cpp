// AddNewSigSizFiles: the eleven sample rule files into "Sample Rules".
#include <filesystem>

#include "relocation_test_support.h"
#include "shiftwell/deploy/sample_rules.h"

namespace {

using Lines = std::vector<std::string>;

// The trailing backslash lets folder names be appended directly.
constexpr char kInst[] = "D:\\Inst\\";

class SampleRules : public reltest::PhaseSandbox {
protected:
    SampleRules() {
        box.makeFolder("D:\\Inst");
        context->m_InstPath = kInst;
        // Each rule's file name begins with a backslash, so it is appended to "C:\\Upgrade" as is.
        // The file's content repeats that name, as the check on view_RiskFreeRate shows.
        for (const auto& rule : shiftwell::kSampleRules) {
            box.writeFile(std::string("C:\\Upgrade") + rule.file, std::string("sample ") + rule.file);
        }
    }
};

TEST_F(SampleRules, AnInstallationWithoutSampleRulesGetsBothFoldersAndElevenFiles) {
    deployment->AddNewSigSizFiles();
    EXPECT_EQ(processingStarting("Creating new directory : "),
              (Lines{"Creating new directory : D:\\Inst\\Sample Rules\\Signal Rules",
                     "Creating new directory : D:\\Inst\\Sample Rules\\Position Sizing Rules"}));
    // Eleven files: three sizing rules and eight signal rules, listed here in sorted order.
    EXPECT_EQ(tree("D:\\Inst\\Sample Rules"),
              (Lines{"Position Sizing Rules\\", "Position Sizing Rules\\#8913_Step.Siz",
                     "Position Sizing Rules\\ReAllocate.siz", "Position Sizing Rules\\reAllocate_Futures_#8913.siz",
                     "Signal Rules\\", "Signal Rules\\#8913_Step.Sig", "Signal Rules\\#8913_Step_Batch.Sig",
                     "Signal Rules\\MVO BATCH funds.sig", "Signal Rules\\MVO BATCH futures.sig",
                     "Signal Rules\\Returns_to_GBL.sig", "Signal Rules\\Returns_to_GBL_Futures_#8913.sig",
                     "Signal Rules\\view_Covariance_Matrix_to_GBL.sig",
                     "Signal Rules\\view_RiskFreeRate_to_GBL[1].sig"}));
    // Entry 0 is the creation of the Signal Rules folder, so entry 1 is the first copy.
    EXPECT_EQ(view.processing[1],
              "Copying new C:\\Upgrade\\#8913_Step.Sig to D:\\Inst\\Sample Rules\\Signal Rules\\#8913_Step.Sig");
    EXPECT_EQ(box.readFile("D:\\Inst\\Sample Rules\\Signal Rules\\view_RiskFreeRate_to_GBL[1].sig"),
              "sample \\view_RiskFreeRate_to_GBL[1].sig");
    // The 13 lines are two folder creations plus eleven copies, on top of two other log lines.
    EXPECT_EQ(lines("D:\\Inst\\QuorvantaUpgrade.Log").size(), 2u + 13u);
    EXPECT_TRUE(view.statuses.empty());
}

// On the second run both folders exist, so processing holds only 22 lines: eleven kill-then-copy
// pairs, with the kill always first.
TEST_F(SampleRules, EveryExistingFileIsKilledBeforeItsCopy) {
    deployment->AddNewSigSizFiles();
    view.processing.clear();
    deployment->AddNewSigSizFiles();
    ASSERT_EQ(view.processing.size(), 22u);
    for (std::size_t i = 0; i < 22; i += 2) {
        EXPECT_EQ(view.processing[i].rfind("Killing: D:\\Inst\\Sample Rules\\", 0), 0u) << i;
        EXPECT_EQ(view.processing[i + 1].rfind("Copying new C:\\Upgrade\\", 0), 0u) << i;
    }
}

TEST_F(SampleRules, AMissingSampleEndsTheRoutineAtItsRow) {
    std::filesystem::remove(box.host("C:\\Upgrade\\Returns_to_GBL_Futures_#8913.sig"));
    deployment->AddNewSigSizFiles();
    EXPECT_EQ(view.boxes, Lines{"QuorvantaUpgrade: The file C:\\Upgrade\\Returns_to_GBL_Futures_#8913.sig is "
                                "missing from the folder C:\\Upgrade. Copy to the folder and try again."});
    // Five copies succeed before the missing sample stops the routine. The sizing folder, created
    // after the signal rules, is never made.
    EXPECT_EQ(processingStarting("Copying new ").size(), 5u);
    EXPECT_FALSE(box.exists("D:\\Inst\\Sample Rules\\Position Sizing Rules"));
}

TEST_F(SampleRules, AFailureShowsTheRoutinesMessageAndLogsNothingOfIt) {
    // A file named like the parent folder makes the first copy fail. Error 76 names that copy's
    // source and the destination folder, and no processing line is written.
    box.writeFile("D:\\Inst\\Sample Rules", "a file where the folder should be");
    deployment->AddNewSigSizFiles();
    EXPECT_EQ(view.boxes, Lines{"QuorvantaUpgrade: Source: C:\\Upgrade\\#8913_Step.Sig Destination: "
                                "D:\\Inst\\Sample Rules\\Signal Rules  AddNewSigSizFilesErr error: 76"});
    EXPECT_TRUE(view.processing.empty());
}

}  // namespace
