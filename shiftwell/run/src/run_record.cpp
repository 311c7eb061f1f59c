/*
 * RunRecord collects what one run did: its installations, the phases each went through, the
 * shared-data phases, the problems raised and the files kept back. A cursor made of place_ and
 * index_ says whether later calls apply to an installation, to the shared data or to the run as a
 * whole. The enter methods move that cursor and clear the current phase name. Each problem is
 * tagged with where() and the phase name at the moment it is raised, and endPhase grades a phase
 * by comparing the problem count with the count taken at beginPhase.
 */
#include "shiftwell/run/run_record.h"

#include <utility>

namespace shiftwell {

void RunRecord::start(std::string startedAt) {
    *this = RunRecord();
    underWay_ = true;
    startedAt_ = std::move(startedAt);
}

InstallationRecord& RunRecord::addInstallation(std::string source, bool movesToProgramFiles) {
    InstallationRecord& added = installations_.emplace_back();
    added.source = std::move(source);
    added.movesToProgramFiles = movesToProgramFiles;
    return added;
}

void RunRecord::enterInstallation(std::size_t index) {
    // An index past the end falls back to Place::Run, so current() gives null instead of an
    // out-of-range element; index_ is still stored.
    place_ = index < installations_.size() ? Place::Installation : Place::Run;
    index_ = index;
    phase_.clear();
}

void RunRecord::enterSharedData() {
    place_ = Place::Shared;
    phase_.clear();
}

void RunRecord::enterRun() {
    place_ = Place::Run;
    phase_.clear();
}

InstallationRecord* RunRecord::installation(std::size_t index) {
    return index < installations_.size() ? &installations_[index] : nullptr;
}

InstallationRecord* RunRecord::current() {
    return place_ == Place::Installation ? installation(index_) : nullptr;
}

// At Run level this gives null, so endPhase records no phase for work done outside an installation
// or the shared data.
std::vector<PhaseRecord>* RunRecord::currentPhases() {
    if (place_ == Place::Shared) return &sharedPhases_;
    InstallationRecord* inst = current();
    return inst != nullptr ? &inst->phases : nullptr;
}

std::string RunRecord::where() const {
    switch (place_) {
        case Place::Installation:
            return installations_[index_].source;
        case Place::Shared:
            return "Shared data";
        case Place::Run:
            break;
    }
    return "Run";
}

void RunRecord::beginPhase(std::string name) {
    phase_ = std::move(name);
    // Remembers the problem count so that endPhase can tell whether this phase added any problems.
    problemsAtPhaseStart_ = problems_.size();
}

// A failure outranks problems. For example, if a phase began with 2 problems, 3 exist now and
// failed is false, it is recorded as Problems. phase_ is cleared afterwards, so later problems
// carry no phase.
void RunRecord::endPhase(bool failed) {
    if (std::vector<PhaseRecord>* phases = currentPhases()) {
        PhaseResult result = PhaseResult::Done;
        if (failed) {
            result = PhaseResult::Failed;
        } else if (problems_.size() > problemsAtPhaseStart_) {
            result = PhaseResult::Problems;
        }
        phases->push_back(PhaseRecord{phase_, result});
    }
    phase_.clear();
}

void RunRecord::problem(std::string text) {
    // Problems raised before start() are dropped.
    if (!underWay_) return;
    problems_.push_back(Problem{where(), phase_, std::move(text)});
}

void RunRecord::keptBack(std::string path, std::string reason, std::string text) {
    if (!underWay_) return;
    problem(std::move(text));
    KeptFile kept{std::move(path), std::move(reason)};
    // The file goes to the current installation's list, or to the shared list when the cursor is
    // at Shared or at Run.
    if (InstallationRecord* inst = current()) {
        inst->keptBack.push_back(std::move(kept));
    } else {
        sharedKept_.push_back(std::move(kept));
    }
}

void RunRecord::recordsTransferred(std::int64_t count) {
    if (InstallationRecord* inst = current()) inst->recordsTransferred = count;
}

void RunRecord::databaseNotMigrated(std::string why) {
    if (InstallationRecord* inst = current()) {
        inst->databaseMigrated = false;
        inst->databaseProblem = why;
    }
    // Raised even when no installation is current, in which case it is tagged "Run" or "Shared
    // data".
    problem(std::move(why));
}

void RunRecord::oldDatabaseKeptAt(std::string path) {
    if (InstallationRecord* inst = current()) inst->oldDatabaseKeptAt = std::move(path);
}

bool RunRecord::databaseNotMigrated() const {
    return place_ == Place::Installation && index_ < installations_.size() &&
           !installations_[index_].databaseMigrated;
}

void RunRecord::skipped() {
    if (InstallationRecord* inst = current()) {
        inst->skipped = true;
        // Only marks and reports when an installation is current.
        problem("This installation was skipped: the rest of its upgrade did not run.");
    }
}

void RunRecord::notReached(std::size_t index) {
    if (InstallationRecord* inst = installation(index)) {
        inst->notReached = true;
        const Place place = place_;
        const std::size_t at = index_;
        // Moves the cursor to that installation so the problem carries its source, then restores
        // place and index. The phase name stays cleared by enterInstallation.
        enterInstallation(index);
        problem("Not upgraded: the run left the installations before this one.");
        place_ = place;
        index_ = at;
    }
}

std::vector<std::string> RunRecord::problemLines() const {
    std::vector<std::string> lines;
    for (const Problem& p : problems_) {
        // With where "Run", phase "TransferRecords" and text "x", this gives "Run:
        // TransferRecords: x". With no phase, it gives "Run: x".
        lines.push_back(p.where + ": " + (p.phase.empty() ? std::string() : p.phase + ": ") + p.text);
    }
    return lines;
}

}  // namespace shiftwell
