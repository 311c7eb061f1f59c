// The run journal's text: what a run writes reads back the same, and a
// damaged journal is refused with the reason, one field changed per case.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "shiftwell/run/run_journal.h"

namespace {

using shiftwell::JournalInstallation;
using shiftwell::kInstallationSteps;
using shiftwell::ParseJournal;
using shiftwell::RunJournal;

// Builds a journal with one moved installation three steps in, with its next step begun, and one
// in-place installation with no steps done and a recorded problem.
RunJournal twoInstallations() {
    RunJournal journal;
    journal.started = "2026-12-17T17:40:00";
    journal.sharedDataBegun = true;
    JournalInstallation moved;
    moved.source = "D:\\Trading\\Stocks";
    moved.row.NeedsMove = true;
    moved.row.DestNo = 1;
    moved.row.OldPath = "D:\\Trading\\Stocks\\";
    moved.row.DataPath = "C:\\users\\op\\Documents\\Stocks\\";
    moved.row.NewPath = "C:\\Program Files\\Quorvanta-01-Stocks";
    moved.programFolder = "C:\\Program Files\\Quorvanta-01-Stocks";
    moved.dataFolder = "C:\\users\\op\\Documents\\Quorvanta-01-Stocks\\";
    // Three steps done puts the next step at TransferRecords, with validateMDB among those done,
    // as checked below.
    moved.stepsDone = 3;
    // In the journal text, begun is stored as a step name, and it must equal the installation's
    // next step, as the damaged-journal cases show.
    moved.begun = true;
    journal.installations.push_back(moved);
    JournalInstallation inPlace;
    // The non-ASCII folder name must come back unchanged from the text.
    inPlace.source = "C:\\Program Files\\Quorvanta Ω";
    inPlace.row.OldPath = "C:\\Program Files\\Quorvanta Ω\\";
    inPlace.row.DataPath = "C:\\users\\op\\Documents\\Quorvanta Ω\\";
    inPlace.lastProblem = "validateMDB failed";
    journal.installations.push_back(inPlace);
    journal.earlierFolders = {"D:\\Old\\Bonds", "C:\\Program Files\\Quorvanta-02-Bonds"};
    return journal;
}

TEST(RunJournal, ReadsBackWhatItWrote) {
    const RunJournal journal = twoInstallations();
    std::string problem;
    const auto read = ParseJournal(shiftwell::JournalText(journal), problem);
    ASSERT_TRUE(read) << problem;
    EXPECT_EQ(read->started, journal.started);
    EXPECT_TRUE(read->sharedDataBegun);
    // sharedDataDone was never set, so it must read back false.
    EXPECT_FALSE(read->sharedDataDone);
    ASSERT_EQ(read->installations.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const JournalInstallation& a = journal.installations[i];
        const JournalInstallation& b = read->installations[i];
        EXPECT_EQ(b.source, a.source);
        EXPECT_EQ(b.row.NeedsMove, a.row.NeedsMove);
        EXPECT_EQ(b.row.DestNo, a.row.DestNo);
        EXPECT_EQ(b.row.OldPath, a.row.OldPath);
        EXPECT_EQ(b.row.DataPath, a.row.DataPath);
        EXPECT_EQ(b.row.NewPath, a.row.NewPath);
        EXPECT_EQ(b.programFolder, a.programFolder);
        EXPECT_EQ(b.dataFolder, a.dataFolder);
        EXPECT_EQ(b.stepsDone, a.stepsDone);
        EXPECT_EQ(b.begun, a.begun);
        EXPECT_EQ(b.lastProblem, a.lastProblem);
    }
    EXPECT_EQ(read->installations[0].nextStep(), "TransferRecords");
    EXPECT_TRUE(read->installations[0].done("validateMDB"));
    EXPECT_FALSE(read->installations[0].done("TransferRecords"));
    // Neither installation has all its steps done, so both are unfinished.
    EXPECT_EQ(read->unfinished().size(), 2u);
    EXPECT_EQ(read->earlierFolders, journal.earlierFolders);
}

TEST(RunJournal, FinishedOnlyWhenEveryInstallationWentThroughEveryStep) {
    RunJournal journal = twoInstallations();
    EXPECT_FALSE(journal.finished());
    // Setting stepsDone to the number of steps marks an installation as through every step.
    journal.installations[0].stepsDone = kInstallationSteps.size();
    EXPECT_FALSE(journal.finished());
    EXPECT_EQ(journal.unfinished().size(), 1u);
    journal.installations[1].stepsDone = kInstallationSteps.size();
    EXPECT_TRUE(journal.finished());
    // An installation with every step done has an empty next step.
    EXPECT_TRUE(journal.installations[1].nextStep().empty());
}

TEST(RunJournal, ADamagedJournalIsRefusedWithItsReason) {
    using nlohmann::json;
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        std::string problem;
    };
    // Each case changes one field of a valid journal and expects that field's reason.
    const Case cases[] = {
        {"another document", [](json& j) { j["journal"] = "shiftwell-run"; }, "it is not a run journal"},
        {"a later version", [](json& j) { j["version"] = 2; }, "its version is not 1"},
        {"no installations", [](json& j) { j.erase("installations"); },
         "the field 'installations' is missing or of the wrong kind"},
        {"a row of the wrong kind", [](json& j) { j["installations"][0]["row"] = "x"; },
         "the field 'row' is missing or of the wrong kind"},
        {"a number out of range", [](json& j) { j["installations"][0]["row"]["destNo"] = -1; },
         "the field 'destNo' is missing or out of range"},
        {"a step skipped",
         [](json& j) { j["installations"][0]["done"] = json::array({"CreateNewAndMove", "validateMDB"}); },
         "the steps done of D:\\Trading\\Stocks are not in the upgrade's order"},
        {"more steps than there are",
         [](json& j) {
             // Every step plus one more is longer than the step list, and it is refused with the
             // same order message.
             json all = json::array();
             for (auto step : kInstallationSteps) all.push_back(std::string(step));
             all.push_back("UnZipCHM_Help");
             j["installations"][0]["done"] = all;
         },
         "the steps done of D:\\Trading\\Stocks are not in the upgrade's order"},
        {"a step begun out of turn", [](json& j) { j["installations"][0]["begun"] = "ReNameMDB"; },
         "the step begun for D:\\Trading\\Stocks is not its next step"},
        {"no folder", [](json& j) { j["installations"][1]["source"] = ""; }, "an installation has no folder"},
        {"an earlier folder that is no text", [](json& j) { j["earlierFolders"][0] = 1; },
         "the field 'earlierFolders' holds something that is not a folder"},
        {"an installation that is no object", [](json& j) { j["installations"][1] = 7; },
         "an installation is not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh document is parsed per case, so the changes never add up.
        json document = json::parse(shiftwell::JournalText(twoInstallations()));
        c.change(document);
        std::string problem;
        EXPECT_FALSE(ParseJournal(document.dump(), problem));
        EXPECT_EQ(problem, c.problem);
    }
    std::string problem;
    const std::string text = shiftwell::JournalText(twoInstallations());
    // Half the text is not valid JSON, which gives a different reason from the field checks.
    EXPECT_FALSE(ParseJournal(text.substr(0, text.size() / 2), problem)) << "a torn journal";
    EXPECT_EQ(problem, "it is not a JSON document");
}

}  // namespace
