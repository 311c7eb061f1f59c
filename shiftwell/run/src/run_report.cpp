/*
 * Builds the JSON report of a run from a RunContext's record and change list. Enum values become
 * fixed strings. Each installation becomes an object with its folders, phases, database state,
 * kept-back files and the problems whose where matches its source, and the shared data gets the
 * same treatment under "Shared data". Every problem is also listed at top level with its where and
 * phase. Empty texts are written as null, and the output uses a two-space indent and ends with a
 * newline.
 */
#include "shiftwell/run/run_report.h"

#include <nlohmann/json.hpp>

namespace shiftwell {
namespace {

using nlohmann::json;

const char* resultName(PhaseResult result) {
    switch (result) {
        case PhaseResult::Done:
            return "done";
        case PhaseResult::Problems:
            return "problems";
        case PhaseResult::Failed:
            return "failed";
    }
    // Reached only for a value outside the enumerators, which is reported as "failed".
    return "failed";
}

const char* statusName(RunStatus status) {
    switch (status) {
        case RunStatus::Done:
            return "done";
        case RunStatus::Stopped:
            return "stopped";
        case RunStatus::Usage:
            return "usage";
        case RunStatus::OperatorEnd:
            // OperatorEnd is reported as "declined". A value outside the enumerators falls back to
            // "stopped".
            return "declined";
        case RunStatus::Problems:
            return "problems";
        case RunStatus::Unfinished:
            return "unfinished";
    }
    return "stopped";
}

json phasesJson(const std::vector<PhaseRecord>& phases) {
    json out = json::array();
    for (const PhaseRecord& p : phases) out.push_back({{"name", p.name}, {"result", resultName(p.result)}});
    return out;
}

json keptJson(const std::vector<KeptFile>& kept) {
    json out = json::array();
    for (const KeptFile& k : kept) out.push_back({{"path", k.path}, {"reason", k.reason}});
    return out;
}

// Problems are matched by exact text, so two installations with the same source share their
// problems, and run-level problems appear only in the top-level list.
json problemsOf(const RunRecord& record, const std::string& where) {
    json out = json::array();
    for (const Problem& p : record.problems()) {
        if (p.where == where) out.push_back(p.text);
    }
    return out;
}

// An empty text is written as null rather than "".
json optionalText(const std::string& text) { return text.empty() ? json(nullptr) : json(text); }

// Through every step, the last one included, and nothing reported.
bool upgraded(const InstallationRecord& inst, const json& problems) {
    // A skip, an unreached installation, an unmigrated database or any matched problem rules it
    // out before the phases are looked at.
    if (inst.skipped || inst.notReached || !inst.databaseMigrated || !problems.empty()) return false;
    bool helpReached = false;
    for (const PhaseRecord& p : inst.phases) {
        if (p.result != PhaseResult::Done) return false;
        // All phases Done but no UnZipCHM_Help recorded, for example a stop after
        // CopyDirscoutToFolder, still counts as not upgraded, and so does an empty phase list.
        helpReached = helpReached || p.name == "UnZipCHM_Help";
    }
    return helpReached;
}

json installationJson(const RunRecord& record, const InstallationRecord& inst) {
    // Computed once and used both for the upgraded flag and for the problems array.
    const json problems = problemsOf(record, inst.source);
    return {
        {"source", inst.source},
        {"programFolder", optionalText(inst.programFolder)},
        {"dataFolder", optionalText(inst.dataFolder)},
        {"movesToProgramFiles", inst.movesToProgramFiles},
        {"upgraded", upgraded(inst, problems)},
        {"skipped", inst.skipped},
        {"notReached", inst.notReached},
        {"phases", phasesJson(inst.phases)},
        {"recordsTransferred", inst.recordsTransferred ? json(*inst.recordsTransferred) : json(nullptr)},
        {"database",
         {{"migrated", inst.databaseMigrated},
          {"problem", optionalText(inst.databaseProblem)},
          {"oldDatabaseKeptAt", optionalText(inst.oldDatabaseKeptAt)}}},
        {"keptBack", keptJson(inst.keptBack)},
        {"problems", problems},
    };
}

}  // namespace

std::string RunEndName(RunEnd end) {
    switch (end) {
        case RunEnd::NoMode:
            return "NoMode";
        case RunEnd::NoSelection:
            return "NoSelection";
        case RunEnd::OperatorExit:
            return "OperatorExit";
        case RunEnd::PathFailed:
            return "PathFailed";
        case RunEnd::RelocationFailed:
            return "RelocationFailed";
        case RunEnd::PhaseFailed:
            return "PhaseFailed";
        case RunEnd::NoSpace:
            return "NoSpace";
        case RunEnd::Planned:
            return "Planned";
        case RunEnd::Completed:
            return "Completed";
        case RunEnd::AlreadyRunning:
            return "AlreadyRunning";
        case RunEnd::Stopped:
            return "Stopped";
    }
    // A value outside the enumerators falls back to "PhaseFailed".
    return "PhaseFailed";
}

std::string RunReportJson(const RunContext& run, std::string_view end, RunStatus status) {
    const RunRecord& record = run.record();
    json installations = json::array();
    for (const InstallationRecord& inst : record.installations()) {
        installations.push_back(installationJson(record, inst));
    }
    json changes = json::array();
    for (const std::string& entry : run.ChangeList) {
        // Empty entries are left out, such as the blank first entry a run's change list starts
        // with.
        if (!entry.empty()) changes.push_back(entry);
    }
    json problems = json::array();
    // This list includes run-level problems that neither an installation nor the shared data
    // section shows.
    for (const Problem& p : record.problems()) {
        problems.push_back({{"where", p.where}, {"phase", optionalText(p.phase)}, {"text", p.text}});
    }
    const json report = {
        {"report", "shiftwell-run"},
        {"version", 1},
        {"exitStatus", static_cast<int>(status)},
        {"outcome", statusName(status)},
        {"end", std::string(end)},
        {"started", optionalText(record.startedAt())},
        {"ended", optionalText(record.endedAt())},
        {"installations", installations},
        {"sharedData",
         {{"phases", phasesJson(record.sharedPhases())},
          {"keptBack", keptJson(record.sharedKeptBack())},
          {"problems", problemsOf(record, "Shared data")}}},
        {"changeReport", changes},
        {"problems", problems},
    };
    // Texts that are not UTF-8 (a name from an old code page) are replaced
    // character by character rather than refused.
    return report.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace shiftwell
