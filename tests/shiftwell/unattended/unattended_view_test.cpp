// What the unattended front end prints for the run's boxes and dialogs.
#include <gtest/gtest.h>

#include <sstream>

#include "shiftwell/unattended/unattended_view.h"
#include "run_test_support.h"

namespace runtest {
namespace {

// Each box prints as "title: text" on one line, with every CR LF in the text turned into " | ".
TEST(UnattendedView, MessageBoxesAreOneLineOnStandardError) {
    std::ostringstream out, err;
    shiftwell::UnattendedView view(out, err);
    view.messageBox("First part.\r\nSecond part.", "QuorvantaUpgrade");
    view.messageBox("No break", "Title");
    EXPECT_EQ(err.str(), "QuorvantaUpgrade: First part. | Second part.\nTitle: No break\n");
    EXPECT_EQ(out.str(), "");
}

// The header line comes first, then each entry on its own line. An empty entry stays an empty
// line.
TEST(UnattendedDialogs, ChangeReportAsTheInformationDialogShowsIt) {
    std::ostringstream out, err;
    // The GBL answer plays no part in the information dialog.
    shiftwell::UnattendedDialogs dialogs(out, err, shiftwell::GblAnswer::Exit);
    dialogs.frmInfo({"Moving D:\\A folder(s) to: C:\\B folder.", "", "Created New folder: X"});
    EXPECT_EQ(out.str(),
              "Below is a list of the folders and files that have been changed.\n"
              "Moving D:\\A folder(s) to: C:\\B folder.\n\nCreated New folder: X\n");
}

// A dry run answers Continue but adds a note after the warning. The other answers add nothing.
TEST(UnattendedWarning, TheOptionAnswersTheWarning) {
    using shiftwell::GblAnswer;
    using shiftwell::WarningChoice;
    const std::string dryRunNote =
        "Dry run: a real run stops here unless Continue is chosen (--accept-gbl-deletion); the "
        "plan below is the one after Continue.\n";
    const struct {
        GblAnswer answer;
        WarningChoice choice;
        std::string after;  // what follows the warning line
    } cases[] = {
        {GblAnswer::Continue, WarningChoice::Continue, ""},
        {GblAnswer::Exit, WarningChoice::Exit, ""},
        {GblAnswer::DryRun, WarningChoice::Continue, dryRunNote},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        shiftwell::UnattendedDialogs dialogs(out, err, c.answer);
        EXPECT_EQ(dialogs.frmWarning(), c.choice);
        const std::string text = err.str();
        // rfind from position 0 returning 0 means the text starts with the warning.
        EXPECT_EQ(text.rfind("Warning !!!:  *.GBL files were found", 0), 0u) << text;
        // The warning fills a single line, so everything after the first newline is what followed
        // it.
        EXPECT_EQ(text.substr(text.find('\n') + 1), c.after);
        EXPECT_EQ(out.str(), "");
    }
}

TEST(UnattendedView, StatusTextsGoToStandardError) {
    std::ostringstream out, err;
    shiftwell::UnattendedView view(out, err);
    // Status texts get the "Status: " prefix and go to standard error, never to standard output.
    view.statusChanged("Error in fileExist: 71");
    EXPECT_EQ(err.str(), "Status: Error in fileExist: 71\n");
    EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace runtest
