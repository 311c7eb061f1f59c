/*
 * Writes and reads the run journal as JSON. JournalText turns a RunJournal into an indented
 * document tagged with a kind and a version, and ParseJournal rebuilds one, refusing any document
 * whose kind, version or fields do not match. Each installation holds its path-table row, its
 * folders, the names of the steps done and the step begun, if any. Steps done are always a leading
 * run of kInstallationSteps, so in memory a count, stepsDone, stands for them; reading checks that
 * the names form that run in order. One Reader keeps a single problem text for the whole parse,
 * and any problem makes the parse return nothing.
 */
#include "shiftwell/run/run_journal.h"

#include <nlohmann/json.hpp>

namespace shiftwell {
namespace {

using nlohmann::json;

// On reading, the kind and the version must both match these values exactly.
constexpr char kJournalKind[] = "shiftwell-journal";
constexpr int kJournalVersion = 1;

json rowJson(const OldNewPath& row) {
    return {{"needsMove", row.NeedsMove},
            {"destNo", row.DestNo},
            {"oldPath", row.OldPath},
            {"dataPath", row.DataPath},
            {"newPath", row.NewPath}};
}

json installationJson(const JournalInstallation& inst) {
    json done = json::array();
    // The count is capped at the table's length, so a stepsDone that is too large cannot index
    // past the table.
    for (std::size_t i = 0; i < inst.stepsDone && i < kInstallationSteps.size(); ++i) {
        done.push_back(std::string(kInstallationSteps[i]));
    }
    return {{"source", inst.source},
            {"row", rowJson(inst.row)},
            {"programFolder", inst.programFolder},
            {"dataFolder", inst.dataFolder},
            {"done", done},
            {"begun", inst.begun && !inst.finished() ? json(std::string(inst.nextStep())) : json(nullptr)},
            {"lastProblem", inst.lastProblem}};
}

// A field of the expected kind, or a problem naming it.
class Reader {
public:
    explicit Reader(std::string& problem) : problem_(problem) {}

    // Once any problem is set, every read returns null, an empty text or false. Only the first
    // problem is kept, and later fields are not checked.
    const json* field(const json& object, const char* name, json::value_t kind) {
        if (!problem_.empty()) return nullptr;
        const auto it = object.find(name);
        if (it == object.end() || it->type() != kind) {
            problem_ = std::string("the field '") + name + "' is missing or of the wrong kind";
            return nullptr;
        }
        return &*it;
    }
    std::string text(const json& object, const char* name) {
        const json* value = field(object, name, json::value_t::string);
        return value != nullptr ? value->get<std::string>() : std::string();
    }
    bool flag(const json& object, const char* name) {
        const json* value = field(object, name, json::value_t::boolean);
        return value != nullptr && value->get<bool>();
    }
    void fail(std::string text) {
        if (problem_.empty()) problem_ = std::move(text);
    }
    bool ok() const { return problem_.empty(); }

private:
    std::string& problem_;
};

OldNewPath readRow(const json& object, Reader& read) {
    OldNewPath row;
    row.NeedsMove = read.flag(object, "needsMove");
    const auto number = object.find("destNo");
    // destNo is checked by hand rather than through the Reader: it must be an integer from 0 to
    // 1000000, and it gets its own message.
    if (number == object.end() || !number->is_number_integer() || *number < 0 || *number > 1000000) {
        read.fail("the field 'destNo' is missing or out of range");
    } else {
        row.DestNo = number->get<std::int32_t>();
    }
    row.OldPath = read.text(object, "oldPath");
    row.DataPath = read.text(object, "dataPath");
    row.NewPath = read.text(object, "newPath");
    return row;
}

JournalInstallation readInstallation(const json& object, Reader& read) {
    JournalInstallation inst;
    if (!object.is_object()) {
        read.fail("an installation is not an object");
        return inst;
    }
    inst.source = read.text(object, "source");
    // When "row" is not an object, field sets the problem and the row keeps its default values.
    if (const json* row = read.field(object, "row", json::value_t::object)) inst.row = readRow(*row, read);
    inst.programFolder = read.text(object, "programFolder");
    inst.dataFolder = read.text(object, "dataFolder");
    inst.lastProblem = read.text(object, "lastProblem");
    if (const json* done = read.field(object, "done", json::value_t::array)) {
        for (const json& step : *done) {
            // The steps done are always the first ones, in their order.
            if (!step.is_string() || inst.stepsDone >= kInstallationSteps.size() ||
                step.get<std::string>() != kInstallationSteps[inst.stepsDone]) {
                read.fail("the steps done of " + inst.source + " are not in the upgrade's order");
                return inst;
            }
            ++inst.stepsDone;
        }
    }
    const auto begun = object.find("begun");
    // "begun" must be present as either null or a string. A string must name the next step: with
    // stepsDone 2 it must be the third step. A fully done installation cannot have a step begun.
    if (begun == object.end() || !(begun->is_null() || begun->is_string())) {
        read.fail("the field 'begun' is missing or of the wrong kind");
    } else if (begun->is_string()) {
        if (inst.finished() || begun->get<std::string>() != inst.nextStep()) {
            read.fail("the step begun for " + inst.source + " is not its next step");
        }
        inst.begun = true;
    }
    // This check comes after the other fields, so a more specific earlier problem is the one
    // reported.
    if (inst.source.empty()) read.fail("an installation has no folder");
    return inst;
}

}  // namespace

// Unknown names give nullopt, so done() is false for a step name that is not in the table.
std::optional<std::size_t> StepIndex(std::string_view step) {
    for (std::size_t i = 0; i < kInstallationSteps.size(); ++i) {
        if (kInstallationSteps[i] == step) return i;
    }
    return std::nullopt;
}

std::string_view JournalInstallation::nextStep() const {
    return finished() ? std::string_view() : kInstallationSteps[stepsDone];
}

bool JournalInstallation::done(std::string_view step) const {
    const std::optional<std::size_t> index = StepIndex(step);
    return index && *index < stepsDone;
}

// A journal with no installations counts as finished.
bool RunJournal::finished() const {
    for (const JournalInstallation& inst : installations) {
        if (!inst.finished()) return false;
    }
    return true;
}

// The pointers point into installations and become invalid if that vector reallocates.
std::vector<const JournalInstallation*> RunJournal::unfinished() const {
    std::vector<const JournalInstallation*> left;
    for (const JournalInstallation& inst : installations) {
        if (!inst.finished()) left.push_back(&inst);
    }
    return left;
}

std::string JournalText(const RunJournal& journal) {
    json installations = json::array();
    for (const JournalInstallation& inst : journal.installations) installations.push_back(installationJson(inst));
    const json document = {{"journal", kJournalKind},
                           {"version", kJournalVersion},
                           {"started", journal.started},
                           {"sharedData", {{"begun", journal.sharedDataBegun}, {"done", journal.sharedDataDone}}},
                           {"installations", installations},
                           {"earlierFolders", journal.earlierFolders}};
    // The document is indented by two spaces and non-ASCII is kept as it is. Invalid UTF-8 is
    // replaced with U+FFFD instead of throwing, and a newline ends the text.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::optional<RunJournal> ParseJournal(std::string_view text, std::string& problem) {
    problem.clear();
    // With exceptions off, a syntax error gives a discarded value instead of throwing.
    const json document = json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        problem = "it is not a JSON document";
        return std::nullopt;
    }
    Reader read(problem);
    if (read.text(document, "journal") != kJournalKind) {
        read.fail("it is not a run journal");
    }
    const auto version = document.find("version");
    if (version == document.end() || *version != kJournalVersion) {
        read.fail("its version is not " + std::to_string(kJournalVersion));
    }
    RunJournal journal;
    journal.started = read.text(document, "started");
    if (const json* shared = read.field(document, "sharedData", json::value_t::object)) {
        journal.sharedDataBegun = read.flag(*shared, "begun");
        journal.sharedDataDone = read.flag(*shared, "done");
    }
    if (const json* list = read.field(document, "installations", json::value_t::array)) {
        for (const json& entry : *list) {
            journal.installations.push_back(readInstallation(entry, read));
            // Reading stops at the first bad installation, and that problem is the one reported.
            if (!read.ok()) break;
        }
    }
    if (const json* earlier = read.field(document, "earlierFolders", json::value_t::array)) {
        for (const json& folder : *earlier) {
            if (!folder.is_string()) {
                read.fail("the field 'earlierFolders' holds something that is not a folder");
                break;
            }
            journal.earlierFolders.push_back(folder.get<std::string>());
        }
    }
    if (!read.ok()) return std::nullopt;
    return journal;
}

}  // namespace shiftwell
