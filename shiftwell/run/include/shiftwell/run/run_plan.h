// What an upgrade run would do, described after a planning run (the path
// phase only) without changing anything on disk: for each ticked
// installation its folder, whether it moves, its program folder and its
// final data folder, then every folder the run would create, copy into or
// remove, in the order the run would do it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shiftwell/run/frm_main.h"
#include "shiftwell/run/space_check.h"

namespace shiftwell {

struct PlannedInstallation {
    std::string folder;         // as listed
    bool moves = false;         // into a new program folder under Program Files
    std::string programFolder;  // where its program files live after the run
    std::string dataFolder;     // its data folder after the relocation, with "\"
};

struct RunPlan {
    std::vector<PlannedInstallation> installations;
    std::vector<std::string> steps;  // "create folder X", "copy files A -> B (...)", ...
    std::vector<DriveSpace> space;   // bytes to write and free, per destination drive
};

// From the path table and removal lists a planning run left in `main`. Reads
// folder listings to name the folders a copy would create.
// `newProgramFileBytes`: the new program file's length, which a dry run
// learns without placing the file (PlanSpace).
RunPlan MakeRunPlan(FrmMain& main, std::optional<std::uint64_t> newProgramFileBytes = std::nullopt);

// How a dry run ends: Planned when every drive holds what a real run would
// write there; otherwise NoSpace, with each drive reported as a real run
// reports it (ReportWhatDoesNotFit), so that its status is the real run's.
RunOutcome PlannedOutcome(FrmMain& main, const RunPlan& plan);

// The plan as lines of text for a person to read.
std::vector<std::string> PlanLines(const RunPlan& plan);

}  // namespace shiftwell
