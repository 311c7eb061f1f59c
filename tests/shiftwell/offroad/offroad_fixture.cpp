/*
 * Fixture and helpers for unattended runs of the shiftwell program in a sandbox. The constructor
 * creates the sandbox and writes a signed new program file, keeping its key. build lays out the
 * installations and then the settings file. upgrade adds the standard unattended options and goes
 * through run, which puts the sandbox's own options first and starts the program from C:\Upgrade.
 * checkedReport checks the written report against its schema and against the problem lines that
 * problemLines reads from stderr.
 */
#include "offroad_fixture.h"

#include <fstream>

#include "test_support/signed_program.h"

namespace offroad {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

Lines problemLines(const std::string& err) {
    const std::string heading = "shiftwell: the run reached its end with problems:\n";
    const std::string stopped = "shiftwell: the run stopped with problems:\n";
    // rfind makes the last heading count. The stopped heading is tried only when the end heading
    // is absent, and an empty list comes back when neither is present.
    std::size_t at = err.rfind(heading);
    std::size_t skip = heading.size();
    if (at == std::string::npos) {
        at = err.rfind(stopped);
        skip = stopped.size();
    }
    Lines lines;
    if (at == std::string::npos) return lines;
    std::size_t start = at + skip;
    // "...problems:\nA\nB\n" yields {"A", "B"}: after B, start reaches the size, so there is no
    // empty trailing entry. A last line with no newline is kept whole.
    while (start < err.size()) {
        const std::size_t end = err.find('\n', start);
        lines.push_back(err.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

OffRoad::OffRoad() : box(world::Sandbox::create("shiftwell-offroad")) {
    newProgram = box.root() / "new-Quorvanta.Exe";
    signingKey = testsupport::writeSignedProgram(newProgram, newProgramContent());
}

void OffRoad::build(const std::vector<world::Installation>& installations) {
    world::WorldSpec spec = world::standardWorldSpec(std::filesystem::path(QV_DIST_DIR));
    // An empty list keeps the standard world's installations.
    if (!installations.empty()) spec.installations = installations;
    world::buildWorld(box, spec);
    // The file is written with only the key. A later settings call rewrites the whole file, so all
    // extra sections must be passed together.
    settings("");
}

void OffRoad::settings(const std::string& extra) {
    box.writeFile("C:\\Upgrade\\shiftwell.ini", "[download]\nsigning_key = " + signingKey + "\n" + extra);
}

testsupport::ProgramResult OffRoad::run(const Lines& args) {
    Lines all = box.optionArgs();
    all.insert(all.end(), args.begin(), args.end());
    return testsupport::runProgram(box.host("C:\\Upgrade\\shiftwell"), all, box.host("C:\\Upgrade"));
}

testsupport::ProgramResult OffRoad::upgrade(const Lines& args) {
    Lines all{"--unattended", "--accept-gbl-deletion", "--program-file", newProgram.string(), "--report",
              reportPath()};
    all.insert(all.end(), args.begin(), args.end());
    return run(all);
}

nlohmann::json OffRoad::checkedReport(const testsupport::ProgramResult& result) const {
    // The check needs python3 with jsonschema. A failed validation records a test failure, but the
    // report is still parsed.
    const testsupport::ProgramResult valid = testsupport::runShell(
        "python3 -c 'import json, sys, jsonschema; "
        "jsonschema.validate(json.load(open(sys.argv[2])), json.load(open(sys.argv[1])))' " +
        testsupport::shellQuoted(QV_RUN_REPORT_SCHEMA) + " " + testsupport::shellQuoted(reportPath()));
    EXPECT_EQ(valid.status, 0) << valid.err;
    std::ifstream in(reportPath());
    const nlohmann::json report = nlohmann::json::parse(in);
    EXPECT_EQ(report.at("exitStatus"), result.status);
    Lines listed;
    for (const auto& p : report.at("problems")) {
        // A null phase gives "where: text". Otherwise it gives "where: phase: text", the form the
        // printed problem lines take.
        const std::string phase = p.at("phase").is_null() ? "" : p.at("phase").get<std::string>() + ": ";
        listed.push_back(p.at("where").get<std::string>() + ": " + phase + p.at("text").get<std::string>());
    }
    EXPECT_EQ(listed, problemLines(result.err));
    return report;
}

}  // namespace offroad
