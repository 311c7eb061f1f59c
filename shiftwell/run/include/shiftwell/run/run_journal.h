// The run journal: what an upgrade run has done so far, kept in Shiftwell's
// folder so that a run stopped midway (Exit, a kill, a failed step, the
// machine switched off) can be finished by the next one.
//
// Before each step that changes files the run writes, for every
// installation, its folder as chosen, its path-table row, where its program
// and data files are, and the steps done, and makes that durable; only then
// does the step begin. A step is marked done after it ended. So after any
// stop the journal names the step that was under way (if any) and every
// step that is certainly done; a step is never done twice, and a begun
// step is taken up again from what is on disk.
//
// When every installation in it is finished the journal stays, marked so:
// the next start knows that the folders it names were upgraded (a folder
// given again that was moved away is the earlier run's, not a new one).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shiftwell/run/path_table.h"

namespace shiftwell {

// The journal's name in Shiftwell's folder.
inline constexpr char kRunJournalName[] = "QuorvantaUpgrade.Journal";

// The steps of one installation's upgrade in the order they run, each named
// as its routine. The removal of what was copied away runs for every
// installation only after every installation is relocated; the shared data
// are moved once, after the removal and before any migration.
inline constexpr std::array<std::string_view, 11> kInstallationSteps{
    "CreateNewAndMove", "RemoveFolderTree",      "validateMDB",         "TransferRecords",
    "ReNameMDB",        "DeleteAtbLayout",       "DeleteEODFiles",      "CopyQuorvantaToFolder",
    "AddNewSigSizFiles", "CopyDirscoutToFolder", "UnZipCHM_Help"};

// Index of a step in kInstallationSteps; nothing for another name.
std::optional<std::size_t> StepIndex(std::string_view step);

struct JournalInstallation {
    std::string source;  // the folder as chosen, no trailing "\"
    OldNewPath row;      // the path-table row as the path phase built it
    // Where the installation's files are once it is relocated (empty before).
    std::string programFolder;
    std::string dataFolder;
    std::size_t stepsDone = 0;  // steps of kInstallationSteps done, in order
    bool begun = false;         // the next step began and did not end
    // Why the last run left it unfinished, when a step failed.
    std::string lastProblem;

    bool finished() const { return stepsDone >= kInstallationSteps.size(); }
    // The next step's name; empty once finished.
    std::string_view nextStep() const;
    bool done(std::string_view step) const;
};

struct RunJournal {
    std::string started;  // "mm-dd-yyyy hh:mm:ss" of the run that began it
    bool sharedDataBegun = false;
    bool sharedDataDone = false;
    std::vector<JournalInstallation> installations;
    // The folders of installations an earlier part of the run finished (or
    // left alone), taken out of `installations` when it was taken up again:
    // a folder given again that is named here is that run's.
    std::vector<std::string> earlierFolders;

    bool finished() const;
    // The installations not yet finished, in journal order.
    std::vector<const JournalInstallation*> unfinished() const;
};

// The journal as its file holds it (JSON, UTF-8, one document).
std::string JournalText(const RunJournal& journal);
// Reads a journal's text; nothing with `problem` set when it is not one.
std::optional<RunJournal> ParseJournal(std::string_view text, std::string& problem);

}  // namespace shiftwell
