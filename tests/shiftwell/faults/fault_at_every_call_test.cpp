// A fault at every host call: a whole unattended upgrade of a small world,
// run once for each call of the platform's and the engine's file seams with
// that call failing. Every run ends with a clear error and a non-zero exit
// status or upgraded, nothing of the installation is lost, and a second run
// without the fault ends upgraded.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "test_support/program_run.h"
#include "test_support/signed_program.h"
#include "test_support/test_size.h"
#include "world/standard_world.h"
#ifdef _WIN32
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;
using testsupport::newProgramContent;

#ifdef _WIN32
const std::string kFailure = std::to_string(ERROR_WRITE_FAULT);
#else
const std::string kFailure = std::to_string(EIO);
#endif

const char* const kInstallation = "D:\\Trading\\Stocks";
const char* const kProgramFolder = "C:\\Program Files\\Quorvanta-01-Stocks";

// One installation to move, with its data, and Shiftwell's folder holding
// the program with the fault switch.
struct SmallWorld {
    SmallWorld() : box(world::Sandbox::create("shiftwell-faults")) {
        world::WorldSpec spec;
        spec.installations = {{kInstallation, {"C:\\Data\\CLCDATA\\"}, true, true}};
        spec.distFolder = fs::path(QV_DIST_DIR);
        world::buildWorld(box, spec);
        // The Windows build has no Dirscout window yet; the run only copies
        // the file, and a stand-in does.
        if (!box.exists("C:\\Upgrade\\Dirscout.Exe")) box.writeFile("C:\\Upgrade\\Dirscout.Exe", "MZ Dirscout stand-in");
        fs::copy_file(QV_FAULTY_SHIFTWELL, box.host("C:\\Upgrade\\" + fs::path(QV_FAULTY_SHIFTWELL).filename().string()));
        newProgram = box.root() / "new-Quorvanta.Exe";
        const std::string key = testsupport::writeSignedProgram(newProgram, newProgramContent());
        box.writeFile("C:\\Upgrade\\shiftwell.ini", "[download]\nsigning_key = " + key + "\n");
    }

    testsupport::ProgramResult run(const std::map<std::string, std::string>& environment) {
        std::vector<std::string> args = box.optionArgs();
        for (const char* a : {"--unattended", "--accept-gbl-deletion", "--path", kInstallation, "--program-file"}) {
            args.push_back(a);
        }
        args.push_back(newProgram.string());
        return testsupport::runProgram(box.host("C:\\Upgrade\\" + fs::path(QV_FAULTY_SHIFTWELL).filename().string()),
                                       args, box.host("C:\\Upgrade"), environment);
    }

    // The installation's own files, by name, wherever the run left them:
    // at the old place, in the new program folder or in its data folder.
    std::string find(const std::string& relative) const {
        const std::string data = world::defaultDocumentsFolder() + "\\Quorvanta-01-Stocks";
        for (const std::string& folder : {std::string(kInstallation), std::string(kProgramFolder), data}) {
            if (box.exists(folder + "\\" + relative)) return box.readFile(folder + "\\" + relative);
        }
        return "(lost)";
    }

    // The new program file in the program folder, Dirscout beside it, the
    // orders migrated into the data folder. What a run reported as kept
    // back ("Kept (not copied)", "Kept (not removed)") may stay at the old
    // place: it is reported, not lost.
    bool upgraded() const {
        const std::string data = world::defaultDocumentsFolder() + "\\Quorvanta-01-Stocks";
        const std::string program = std::string(kProgramFolder) + "\\Quorvanta.Exe";
        return box.exists(program) && box.readFile(program) == newProgramContent() &&
               box.exists(std::string(kProgramFolder) + "\\Dirscout.Exe") && box.exists(data + "\\Quorvanta.mdb");
    }

    world::Sandbox box;
    fs::path newProgram;
};

// The files an operator would miss, with their content before the run.
const std::map<std::string, std::string> kKept = {
    {"Notes.txt", "operator notes of D:\\Trading\\Stocks\r\n"},
    {"Rules\\MyRule.sig", "rule of Stocks\r\n"},
    {"Rules\\Sizing\\Half.siz", "size half\r\n"},
};

unsigned long countedCalls(const std::string& err) {
    const auto at = err.rfind("host calls: ");
    return at == std::string::npos ? 0 : std::stoul(err.substr(at + 12));
}

TEST(FaultAtEveryCall, EveryRunEndsClearlyLosesNothingAndASecondRunUpgrades) {
    unsigned long total = 0;
    {
        SmallWorld clean;
        const auto r = clean.run({{"QV_COUNT_CALLS", "1"}});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_TRUE(clean.upgraded());
        total = countedCalls(r.err);
        ASSERT_GT(total, 20u) << r.err;
    }
    // Each call in turn; the smaller test size takes every third, and under
    // Wine, where every start of a program costs seconds, every fourth.
#ifdef _WIN32
    const unsigned long step = 4;
#else
    const unsigned long step = testsupport::smallTestSize() ? 3 : 1;
#endif
    std::printf("failing each of %lu host calls in turn (every %lu)\n", total, step);
    const char* only = std::getenv("QV_ONLY_CALL");  // to look at one call by hand
    for (unsigned long n = only ? std::stoul(only) : 1; n <= total; n += step) {
        SCOPED_TRACE("host call " + std::to_string(n) + " of " + std::to_string(total) + " failing");
        SmallWorld w;
        const auto faulty = w.run({{"QV_FAIL_CALL", std::to_string(n)}, {"QV_FAIL_ERROR", kFailure}});
        if (faulty.status == 0) {
            EXPECT_TRUE(w.upgraded()) << "a run that failed a call and says it upgraded\n" << faulty.out << faulty.err;
        } else {
            EXPECT_FALSE(faulty.err.empty() && faulty.out.find("error") == std::string::npos)
                << "a failed run that says nothing\n" << faulty.out;
        }
        for (const auto& [name, content] : kKept) EXPECT_EQ(w.find(name), content) << name;
        const auto second = w.run({});
        EXPECT_EQ(second.status, 0) << faulty.out << faulty.err << "\n--- second run:\n" << second.out << second.err;
        EXPECT_TRUE(w.upgraded()) << faulty.out << faulty.err << "\n--- second run:\n" << second.out << second.err;
        for (const auto& [name, content] : kKept) EXPECT_EQ(w.find(name), content) << name << " after the second run";
        if ((HasFailure() && !std::getenv("QV_ALL_CALLS")) || only) break;  // one broken call tells the story
    }
}

}  // namespace
