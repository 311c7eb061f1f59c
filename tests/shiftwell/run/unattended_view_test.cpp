// What the unattended front end prints for the run's boxes and dialogs.
#include <gtest/gtest.h>

#include <sstream>

#include "main_unattended_view.h"
#include "run_test_support.h"

namespace runtest {
namespace {

TEST(UnattendedView, MessageBoxesAreOneLineOnStandardError) {
    std::ostringstream out, err;
    shiftwell::UnattendedView view(out, err);
    view.messageBox("First part.\r\nSecond part.", "QuorvantaUpgrade");
    view.messageBox("No break", "Title");
    EXPECT_EQ(err.str(), "QuorvantaUpgrade: First part. | Second part.\nTitle: No break\n");
    EXPECT_EQ(out.str(), "");
}

TEST(UnattendedDialogs, ChangeReportAsTheInformationDialogShowsIt) {
    std::ostringstream out, err;
    shiftwell::UnattendedDialogs dialogs(out, err, false);
    dialogs.frmInfo({"Moving D:\\A folder(s) to: C:\\B folder.", "", "Created New folder: X"});
    EXPECT_EQ(out.str(),
              "Below is a list of the folders and files that have been changed.\n"
              "Moving D:\\A folder(s) to: C:\\B folder.\n\nCreated New folder: X\n");
}

using UnattendedWarning = RunSandbox;

TEST_F(UnattendedWarning, TheOptionAnswersTheWarning) {
    auto& m = start();
    for (const bool accept : {true, false}) {
        std::ostringstream out, err;
        shiftwell::UnattendedDialogs dialogs(out, err, accept);
        m.m_ForceExitFl = false;
        dialogs.frmWarning(m);
        EXPECT_EQ(m.m_ForceExitFl, !accept);
        EXPECT_EQ(err.str().rfind("Warning !!!:  *.GBL files were found", 0), 0u) << err.str();
    }
}

}  // namespace
}  // namespace runtest
