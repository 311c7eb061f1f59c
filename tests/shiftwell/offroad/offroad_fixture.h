// Unattended runs off the main road: a sandbox machine with old
// installations, Shiftwell's folder filled from the build, a signed new
// program file, and `shiftwell --unattended` started as an operator starts it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "test_support/program_run.h"
#include "test_support/signed_program.h"
#include "world/sandbox.h"
#include "world/standard_world.h"

namespace offroad {

using Lines = std::vector<std::string>;

class OffRoad : public ::testing::Test {
protected:
    OffRoad();

    // Lays out the installations (the standard world's when none are given).
    void build(const std::vector<world::Installation>& installations = {});
    // Shiftwell's settings: the signing key, then `extra` (sections and keys).
    void settings(const std::string& extra);

    // `shiftwell --unattended --accept-gbl-deletion --program-file NEW
    // --report FILE` with `args` after them, from Shiftwell's folder.
    testsupport::ProgramResult upgrade(const Lines& args);
    // The same without the options above.
    testsupport::ProgramResult run(const Lines& args);

    std::string documents() const { return world::defaultDocumentsFolder(); }
    std::string reportPath() const { return (box.root() / "report.json").string(); }
    // The report the run wrote, checked against its schema and against what
    // the run printed: the same exit status, the same problems in order.
    nlohmann::json checkedReport(const testsupport::ProgramResult& result) const;

    world::Sandbox box;
    std::filesystem::path newProgram;
    std::string signingKey;
};

bool has(const std::string& text, const std::string& part);

using testsupport::newProgramContent;

// The problems printed at the end of a run: the lines after its heading.
Lines problemLines(const std::string& err);

}  // namespace offroad
