// Shiftwell killed at any moment of an unattended run loses nothing: every
// file of the old installations and of C:\Data\CLCDATA still exists with its
// content somewhere on the machine, apart from the files the run changes or
// removes on purpose. A second run then carries on with what is left.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/win_path.h"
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

    // Starts Shiftwell on the installations that are still installations,
    // and kills it after `killAfter` lines of its processing list (never
    // when 0). Returns the lines it printed.
    Lines run(const world::Sandbox& box, int killAfter) {
        std::vector<std::string> args{box.host("C:\\Upgrade\\shiftwell").string()};
        for (const std::string& a : box.optionArgs()) args.push_back(a);
        for (const char* a : {"--unattended", "--accept-gbl-deletion", "--program-file"}) args.push_back(a);
        args.push_back(newProgram_.string());
        bool any = false;
        for (const std::string& inst : kInstallations) {
            if (box.exists(inst + "\\Quorvanta.MDB") && box.exists(inst + "\\DataTables") &&
                box.exists(inst + "\\Quorvanta.Exe")) {
                args.push_back("--path");
                args.push_back(inst);
                any = true;
            }
        }
        if (!any) return {};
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
                ::kill(pid, SIGKILL);
                killed = true;
            }
        }
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return lines;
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
        run(box, 0);
        EXPECT_EQ(missing(before, present(box)), Lines{}) << "second run after a kill at line " << killAfter;
        for (const std::string& inst : kInstallations) {
            EXPECT_FALSE(box.exists(inst + "\\Quorvanta.MDB") && box.exists(inst + "\\DataTables") &&
                         box.exists(inst + "\\Quorvanta.Exe"))
                << inst << " is still an old installation after the second run (kill at line " << killAfter << ")";
        }
    }
}

}  // namespace
