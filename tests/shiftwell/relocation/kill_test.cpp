// Shiftwell killed at any moment of an unattended run loses nothing: every
// file of the old installations and of C:\Data\CLCDATA still exists with its
// content somewhere on the machine, apart from the files the run changes or
// removes on purpose. The same command given again then finishes every
// installation: none is left half upgraded and none is copied twice.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/win_path.h"
#include "shiftwell/run/run_journal.h"
#include "test_support/signed_program.h"
#include "test_support/test_size.h"
#include "world/standard_world.h"
#include "gtest/gtest.h"

namespace {

namespace stdfs = std::filesystem;
using Lines = std::vector<std::string>;

const Lines kInstallations{"D:\\Trading\\Stocks", "D:\\Trading\\Quorvanta", "C:\\Program Files\\Quorvanta"};
constexpr int kMoments = 24;
// The line that ends each portion of the work (a phase over one installation).
const std::string kPortionEnd = "Finished this portion.";

std::string slurp(const stdfs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string lower(std::string text) { return platform::foldCase(text); }

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The files the run changes or removes on purpose: *.GBL files and their
// partners (the warning is accepted), the index it rewrites, the layout and
// EOD files it retires, the program file it replaces, upgrade logs.
bool changedOnPurpose(const stdfs::path& file) {
    const std::string name = lower(file.filename().string());
    if (endsWith(name, ".gbl") || endsWith(name, ".eod")) return true;
    if (name == "q_idx1.btr" || name == "quoratblayout.atb" || name == "quorvanta.exe" ||
        name == "quorvantaupgrade.log") {
        return true;
    }
    if (endsWith(name, ".001")) {
        const std::string stem = file.filename().string().substr(0, file.filename().string().size() - 4);
        return stdfs::exists(file.parent_path() / (stem + ".GBL"));
    }
    return false;
}

// Content -> how many files hold it.
using Contents = std::map<std::string, int>;

class KillTest : public ::testing::Test {
protected:
    // A machine with the standard world and the new program file beside it
    // (on drive D:, where the drive map reaches it).
    world::Sandbox freshWorld() {
        world::Sandbox box = world::Sandbox::create("shiftwell-kill");
        world::buildWorld(box, world::standardWorldSpec(stdfs::path(QV_DIST_DIR)));
        box.makeFolder("D:\\Download");
        newProgram_ = box.host("D:\\Download\\Quorvanta.Exe");
        // The program file is placed only with a good signature beside it.
        const std::string key = testsupport::writeSignedProgram(
            newProgram_, slurp(stdfs::path(QV_DIST_DIR) / "sample-download" / "Quorvanta.Exe"));
        box.writeFile("C:\\Upgrade\\shiftwell.ini", box.readFile("C:\\Upgrade\\shiftwell.ini") +
                                                       "\r\n[download]\r\nsigning_key = " + key + "\r\n");
        return box;
    }

    // The contents that must survive.
    Contents originals(const world::Sandbox& box) {
        Contents out;
        Lines folders = kInstallations;
        folders.push_back("C:\\Data\\CLCDATA");
        for (const std::string& folder : folders) {
            for (const auto& e : stdfs::recursive_directory_iterator(box.host(folder))) {
                if (e.is_regular_file() && !changedOnPurpose(e.path())) ++out[slurp(e.path())];
            }
        }
        return out;
    }

    // Every file under the drives with its real name (hidden copies in the
    // making do not count).
    Contents present(const world::Sandbox& box) {
        Contents out;
        for (char drive : {'C', 'D'}) {
            for (const auto& e : stdfs::recursive_directory_iterator(box.driveFolder(drive))) {
                if (e.is_regular_file() && e.path().filename().string().rfind(".~qvcopy", 0) != 0) {
                    ++out[slurp(e.path())];
                }
            }
        }
        return out;
    }

    static Lines missing(const Contents& before, const Contents& after) {
        Lines out;
        for (const auto& [content, count] : before) {
            const auto found = after.find(content);
            if (found == after.end() || found->second < count) out.push_back(content);
        }
        return out;
    }

    // Starts Shiftwell on the standard world's installations and kills it
    // after `killAfter` lines of its processing list (never when 0).
    // Returns the lines it printed; `exitStatus` what it ended with.
    Lines run(const world::Sandbox& box, int killAfter, int* exitStatus = nullptr, int signal = SIGKILL) {
        std::vector<std::string> args{box.host("C:\\Upgrade\\shiftwell").string()};
        for (const std::string& a : box.optionArgs()) args.push_back(a);
        for (const char* a : {"--unattended", "--accept-gbl-deletion", "--program-file"}) args.push_back(a);
        args.push_back(newProgram_.string());
        for (const std::string& inst : kInstallations) {
            args.push_back("--path");
            args.push_back(inst);
        }
        args.push_back("--report");
        args.push_back(box.host("C:\\Upgrade\\report.json").string());
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return {"pipe failed"};
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(pipeFds[1], 1);
            const int devNull = ::open("/dev/null", O_WRONLY);
            ::dup2(devNull, 2);
            ::close(pipeFds[0]);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        Lines lines;
        std::string partial;
        char buffer[4096];
        bool killed = false;
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] != '\n') {
                    partial += buffer[i];
                } else {
                    lines.push_back(partial);
                    partial.clear();
                }
            }
            if (!killed && killAfter > 0 && static_cast<int>(lines.size()) >= killAfter) {
                ::kill(pid, signal);
                killed = true;
            }
        }
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (exitStatus != nullptr) *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return lines;
    }

    // Every installation went the whole road: the new program file and
    // Dirscout in its program folder, its orders migrated in its data
    // folder, its old folder emptied when it moved (a hidden desktop.ini,
    // which no listing sees, stays); and nothing was placed twice (no third
    // numbered folder).
    static Lines notFullyUpgraded(const world::Sandbox& box, const std::string& newContent) {
        const std::string p = "C:\\Program Files";
        const std::string docs = world::defaultDocumentsFolder();
        struct Place {
            std::string old;
            std::string program;
            std::string data;
        };
        const Place places[] = {
            {"D:\\Trading\\Stocks", p + "\\Quorvanta-01-Stocks", docs + "\\Quorvanta-01-Stocks"},
            {"D:\\Trading\\Quorvanta", p + "\\Quorvanta-02-Quorvanta", docs + "\\Quorvanta-02-Quorvanta"},
            {"C:\\Program Files\\Quorvanta", p + "\\Quorvanta", docs + "\\Quorvanta"},
        };
        Lines faults;
        for (const Place& place : places) {
            const auto fault = [&](const std::string& what) { faults.push_back(place.old + ": " + what); };
            if (place.old.rfind("D:", 0) == 0 &&
                (box.exists(place.old + "\\Quorvanta.Exe") || box.exists(place.old + "\\Quorvanta.MDB") ||
                 box.exists(place.old + "\\DataTables"))) {
                fault("the old folder still holds the installation");
            }
            if (!box.exists(place.program + "\\Quorvanta.Exe") ||
                box.readFile(place.program + "\\Quorvanta.Exe") != newContent) {
                fault("no new Quorvanta.Exe in " + place.program);
            }
            if (!box.exists(place.program + "\\Dirscout.Exe")) fault("no Dirscout.Exe in " + place.program);
            if (!box.exists(place.data + "\\Quorvanta.mdb")) fault("no database in " + place.data);
            if (box.exists(place.data + "\\QuorvantaNew.mdb")) fault("the template is left in " + place.data);
            bool setAside = false;
            for (const auto& e : stdfs::directory_iterator(box.host(place.data))) {
                setAside = setAside || endsWith(e.path().filename().string(), "-Quorvanta.mdb");
            }
            if (!setAside) fault("the old database was never set aside in " + place.data);
        }
        for (const auto& e : stdfs::directory_iterator(box.host(p))) {
            if (e.path().filename().string().rfind("Quorvanta-03", 0) == 0) {
                faults.push_back("copied twice: " + e.path().filename().string());
            }
        }
        return faults;
    }

    // Where to kill a run of `lines`: at full size 24 moments spread evenly
    // over it; at small size the first line and the end of every portion,
    // where one phase hands over to the next.
    static std::vector<int> killMoments(const Lines& lines) {
        std::vector<int> moments;
        const int total = static_cast<int>(lines.size());
        if (testsupport::smallTestSize()) {
            moments.push_back(1);
            for (int i = 0; i < total; ++i) {
                if (lines[i] == kPortionEnd) moments.push_back(i + 1);
            }
        }
        if (moments.size() <= 1 || moments.size() >= static_cast<std::size_t>(kMoments)) {
            moments.clear();
            for (int i = 1; i <= kMoments; ++i) moments.push_back(i * total / (kMoments + 1));
        }
        return moments;
    }

    stdfs::path newProgram_;
};

TEST_F(KillTest, AKilledRunLosesNothingAndASecondRunCarriesOn) {
    Lines whole;
    {
        world::Sandbox box = freshWorld();
        const Contents before = originals(box);
        whole = run(box, 0);
        EXPECT_EQ(missing(before, present(box)), Lines{});
        EXPECT_EQ(notFullyUpgraded(box, slurp(newProgram_)), Lines{});
        for (const std::string inst : {"D:\\Trading\\Stocks", "D:\\Trading\\Quorvanta"}) {
            EXPECT_FALSE(box.exists(inst + "\\Quorvanta.MDB")) << inst;
        }
    }
    const int total = static_cast<int>(whole.size());
    ASSERT_GT(total, 4 * kMoments) << "too few lines to spread the moments over";
    const std::vector<int> moments = killMoments(whole);
    testsupport::announceSize("kill test", (std::to_string(moments.size()) + " moments over " +
                                            std::to_string(total) + " lines").c_str());
    for (const int killAfter : moments) {
        world::Sandbox box = freshWorld();
        const Contents before = originals(box);
        run(box, killAfter);
        EXPECT_EQ(missing(before, present(box)), Lines{}) << "killed after line " << killAfter << " of " << total;
        int status = -1;
        run(box, 0, &status);
        EXPECT_EQ(missing(before, present(box)), Lines{}) << "second run after a kill at line " << killAfter;
        EXPECT_EQ(notFullyUpgraded(box, slurp(newProgram_)), Lines{}) << "after a kill at line " << killAfter;
        EXPECT_TRUE(status == 0 || status == 4) << "the second run ended with " << status << " (kill at line "
                                                << killAfter << ")";
    }
}

// Killed again while it finishes what the first run left: the same command
// a third time finishes everything, the folders the first run had already
// finished and moved away included.
TEST_F(KillTest, ARunKilledWhileFinishingAStoppedOneIsFinishedByTheNext) {
    Lines whole;
    {
        world::Sandbox box = freshWorld();
        whole = run(box, 0);
    }
    const int total = static_cast<int>(whole.size());
    for (const int first : {total / 3, total / 2, 2 * total / 3}) {
        for (const int second : {5, 40}) {
            SCOPED_TRACE("killed after line " + std::to_string(first) + ", then after line " +
                         std::to_string(second) + " of the second run");
            world::Sandbox box = freshWorld();
            const Contents before = originals(box);
            run(box, first);
            run(box, second);
            EXPECT_EQ(missing(before, present(box)), Lines{});
            int status = -1;
            run(box, 0, &status);
            EXPECT_TRUE(status == 0 || status == 4) << "the third run ended with " << status;
            EXPECT_EQ(missing(before, present(box)), Lines{});
            EXPECT_EQ(notFullyUpgraded(box, slurp(newProgram_)), Lines{});
        }
    }
}

// Ctrl+C or a service manager's stop (SIGTERM) at any moment: the run
// stops at its next safe point, says so with exit status 5 ("stopped,
// finish by running again") unless it had already ended, its report and
// its journal agree on what is unfinished, and the same command finishes.
TEST_F(KillTest, AStopSignalStopsAtASafePointAndTheSameCommandFinishes) {
    Lines whole;
    {
        world::Sandbox box = freshWorld();
        whole = run(box, 0);
    }
    const int total = static_cast<int>(whole.size());
    for (const int at : {1, total / 5, 2 * total / 5, 3 * total / 5, 4 * total / 5}) {
        SCOPED_TRACE("SIGTERM after line " + std::to_string(at) + " of " + std::to_string(total));
        world::Sandbox box = freshWorld();
        const Contents before = originals(box);
        int status = -1;
        run(box, at, &status, SIGTERM);
        EXPECT_EQ(missing(before, present(box)), Lines{});
        ASSERT_TRUE(box.exists("C:\\Upgrade\\report.json"));
        const nlohmann::json report = nlohmann::json::parse(box.readFile("C:\\Upgrade\\report.json"));
        EXPECT_EQ(report["exitStatus"], status);
        std::set<std::string> unfinished;
        if (box.exists("C:\\Upgrade\\QuorvantaUpgrade.Journal")) {
            const nlohmann::json journal = nlohmann::json::parse(box.readFile("C:\\Upgrade\\QuorvantaUpgrade.Journal"));
            for (const auto& inst : journal["installations"]) {
                if (inst["done"].size() < shiftwell::kInstallationSteps.size()) unfinished.insert(inst["source"]);
            }
        }
        if (status == 5) {
            EXPECT_EQ(report["outcome"], "unfinished");
            EXPECT_EQ(report["end"], "Stopped");
            EXPECT_FALSE(unfinished.empty());
        } else if (status == 1) {
            // Stopped before it changed anything.
            EXPECT_EQ(report["end"], "Stopped");
            EXPECT_TRUE(unfinished.empty());
        } else {
            EXPECT_TRUE(status == 0 || status == 4) << "a run the signal did not stop ended with " << status;
        }
        for (const auto& inst : report["installations"]) {
            if (unfinished.count(inst["source"]) != 0) {
                EXPECT_FALSE(inst["upgraded"].get<bool>());
            }
        }
        if (status != 1) {
            EXPECT_NE(report["started"], nullptr);
            EXPECT_NE(report["ended"], nullptr);
        }

        run(box, 0, &status);
        EXPECT_TRUE(status == 0 || status == 4) << "the same command again ended with " << status;
        EXPECT_EQ(missing(before, present(box)), Lines{});
        EXPECT_EQ(notFullyUpgraded(box, slurp(newProgram_)), Lines{});
    }
}

}  // namespace
