// What one upgrade run did, installation by installation, and every problem
// it met on the way, collected as the run goes. The run driver says where
// the run is (which installation, which phase); the phases add what they
// met: a message box shown, a file kept back, a database not migrated, the
// records moved. Both front ends read it at the end: the exit status and the
// closing list of problems of the unattended run, and the report for tools
// (run_report.h) that both write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shiftwell {

// Exit statuses of a run, as `shiftwell --unattended` returns them.
enum class RunStatus : int {
    Done = 0,         // every ticked installation went through every step
    Stopped = 1,      // the run stopped early or failed
    Usage = 2,        // the command line was wrong
    OperatorEnd = 3,  // the *.GBL warning was declined
    Problems = 4,     // the run reached its end with problems
    // Exit or a stop signal stopped the run at a safe point; starting
    // Shiftwell again finishes the installations it left.
    Unfinished = 5,
};

enum class PhaseResult { Done, Problems, Failed };

struct PhaseRecord {
    std::string name;  // the routine, such as "CreateNewAndMove"
    PhaseResult result = PhaseResult::Done;
};

struct KeptFile {
    std::string path;
    std::string reason;
};

struct Problem {
    std::string where;  // the installation's folder as chosen, or "Shared data", or "Run"
    std::string phase;  // the routine it arose in; empty outside a phase
    std::string text;
};

struct InstallationRecord {
    std::string source;         // the folder as chosen
    std::string programFolder;  // after the relocation
    std::string dataFolder;
    bool movesToProgramFiles = false;
    std::vector<PhaseRecord> phases;  // in the order they ran
    std::optional<std::int64_t> recordsTransferred;
    std::vector<KeptFile> keptBack;
    // The old database: migrated unless it could not be opened; where the
    // run set it aside (empty when it did not).
    bool databaseMigrated = true;
    std::string databaseProblem;
    std::string oldDatabaseKeptAt;
    bool skipped = false;     // its validation, transfer or program copy failed: the rest did not run
    bool notReached = false;  // the run left the installations before it
};

class RunRecord {
public:
    // A new run: everything of an earlier one is dropped. The times are
    // local times as nowText gives them.
    void start(std::string startedAt = {});
    bool underWay() const { return underWay_; }
    void finish(std::string endedAt = {}) {
        underWay_ = false;
        endedAt_ = std::move(endedAt);
    }
    // Takes problems again after finish(): what is found about a run once it
    // ended (a dry run's plan) is that run's.
    void reopen() { underWay_ = true; }
    const std::string& startedAt() const { return startedAt_; }
    const std::string& endedAt() const { return endedAt_; }

    InstallationRecord& addInstallation(std::string source, bool movesToProgramFiles);
    // Later phases and problems belong to that installation, or to the
    // shared data, or to the run as a whole.
    void enterInstallation(std::size_t index);
    void enterSharedData();
    void enterRun();

    void beginPhase(std::string name);
    // Done, or Problems when any was added since beginPhase, or Failed.
    void endPhase(bool failed);

    void problem(std::string text);
    // A file left in its old place; `text`, the line that reported it, is
    // also a problem.
    void keptBack(std::string path, std::string reason, std::string text);
    void recordsTransferred(std::int64_t count);
    // The old database could not be opened: `why` names the error.
    void databaseNotMigrated(std::string why);
    void oldDatabaseKeptAt(std::string path);
    // The current installation's database is not migrated.
    bool databaseNotMigrated() const;
    void skipped();
    void notReached(std::size_t index);

    const std::vector<InstallationRecord>& installations() const { return installations_; }
    InstallationRecord* installation(std::size_t index);
    const std::vector<PhaseRecord>& sharedPhases() const { return sharedPhases_; }
    const std::vector<KeptFile>& sharedKeptBack() const { return sharedKept_; }
    const std::vector<Problem>& problems() const { return problems_; }
    // "WHERE: PHASE: TEXT", one line per problem.
    std::vector<std::string> problemLines() const;

private:
    enum class Place { Run, Installation, Shared };
    InstallationRecord* current();
    std::vector<PhaseRecord>* currentPhases();
    std::string where() const;

    bool underWay_ = false;
    std::string startedAt_;
    std::string endedAt_;
    std::vector<InstallationRecord> installations_;
    std::vector<PhaseRecord> sharedPhases_;
    std::vector<KeptFile> sharedKept_;
    std::vector<Problem> problems_;
    Place place_ = Place::Run;
    std::size_t index_ = 0;
    std::string phase_;
    std::size_t problemsAtPhaseStart_ = 0;
};

}  // namespace shiftwell
