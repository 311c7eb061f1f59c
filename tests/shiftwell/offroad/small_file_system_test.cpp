// The documents folder on a small file system of its own, through
// `shiftwell --unattended` as an operator starts it: a tmpfs of a given size
// mounted as drive E:. Whatever its size, a run either ends with the
// installation fully upgraded, or stops before anything moved with the
// space message and exit status 1; never in between, and no part file stays
// behind.
//
// Each tmpfs is mounted in a private mount namespace (unshare), so nothing
// stays mounted whatever becomes of the test: the program runs inside it,
// and the file system's content is copied out before the namespace ends.
// Where no namespace can be made, the tests are skipped and say why.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "offroad_fixture.h"
#include "test_support/test_size.h"

namespace offroad {
namespace {

namespace stdfs = std::filesystem;

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = 1024 * kKiB;

// Runs PROGRAM in FOLDER with a tmpfs of SIZE mounted at MOUNT (holding an
// empty Docs folder), then copies the tmpfs's content, hidden files too,
// into SNAPSHOT.
constexpr char kMountAndRun[] = R"(mount=$1 size=$2 snapshot=$3 folder=$4
shift 4
mount -t tmpfs -o size="$size" tmpfs "$mount" || exit 120
mkdir "$mount/Docs" || exit 121
cd "$folder" || exit 122
"$@"
status=$?
cp -R "$mount/." "$snapshot/" || exit 123
exit $status
)";

// The unshare command that gives a private mount namespace in which a tmpfs
// can be mounted here ("unshare -m" with the right to mount, "unshare -rm"
// as an unprivileged user), or why there is none.
struct MountNamespace {
    std::string command;
    std::string whyNot;
};

const MountNamespace& mountNamespace() {
    static const MountNamespace found = [] {
        const stdfs::path probe = stdfs::temp_directory_path() / ("qv-tmpfs-probe-" + std::to_string(::getpid()));
        stdfs::create_directories(probe);
        MountNamespace result;
        std::string tried;
        for (const char* command : {"unshare -m", "unshare -rm"}) {
            const auto r = testsupport::runShell(std::string(command) + " sh -c 'mount -t tmpfs -o size=64k tmpfs " +
                                                 testsupport::shellQuoted(probe.string()) + "' 2>&1");
            if (r.status == 0) {
                result.command = command;
                break;
            }
            tried += std::string(tried.empty() ? "" : "; ") + command + ": " + r.out;
        }
        if (result.command.empty()) result.whyNot = "no private mount namespace for a tmpfs here (" + tried + ")";
        std::error_code ec;
        stdfs::remove_all(probe, ec);
        return result;
    }();
    return found;
}

// One unattended run with the documents folder on a tmpfs of `bytes`.
struct SmallRun {
    testsupport::ProgramResult result;
    stdfs::path snapshot;  // what the tmpfs held at the end
};

SmallRun runOnSmallDocuments(const world::Sandbox& box, std::uint64_t bytes, const Lines& args) {
    const stdfs::path script = box.root() / "mount-and-run.sh";
    std::ofstream(script) << kMountAndRun;
    SmallRun run;
    run.snapshot = box.root() / ("snapshot-" + std::to_string(bytes));
    stdfs::create_directories(run.snapshot);
    std::string command = mountNamespace().command + " sh " + testsupport::shellQuoted(script.string());
    for (const std::string& arg :
         {(box.root() / "small-e").string(), std::to_string(bytes / kKiB) + "k", run.snapshot.string(),
          box.host("C:\\Upgrade").string(), box.host("C:\\Upgrade\\shiftwell").string()}) {
        command += " " + testsupport::shellQuoted(arg);
    }
    Lines all = box.optionArgs();
    all.insert(all.end(), args.begin(), args.end());
    for (const std::string& arg : all) command += " " + testsupport::shellQuoted(arg);
    run.result = testsupport::runShell(command);
    return run;
}

// The documents folder's file system as drive E:, its folder E:\Docs.
std::string smallDocumentsSettings(const world::Sandbox& box) {
    return "[drives]\nE=" + (box.root() / "small-e").string() + "\n[paths]\ndocuments=E:\\Docs\n";
}

// Every file under a host folder whose name says it is a piece of work left
// behind: a copy not yet in place, a database's working copy, a program
// file being written.
Lines partFiles(const stdfs::path& folder) {
    Lines found;
    for (const auto& e : stdfs::recursive_directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.ends_with(".part") || name.ends_with(".transfer") || name.ends_with(".new")) {
            found.push_back(e.path().string());
        }
    }
    return found;
}

Lines withoutShiftwellsFolder(const Lines& listing) {
    Lines out;
    for (const std::string& entry : listing) {
        if (!entry.starts_with("C:\\Upgrade\\")) out.push_back(entry);
    }
    return out;
}

class SmallFileSystem : public OffRoad {
protected:
    SmallFileSystem() { stdfs::create_directories(box.root() / "small-e"); }
};

TEST_F(SmallFileSystem, StopsARunThatCannotFitAndSaysSoInTheDryRun) {
    if (!mountNamespace().whyNot.empty()) GTEST_SKIP() << mountNamespace().whyNot;
    build({{"D:\\Trading\\Stocks", {"C:\\Data\\CLCDATA\\"}, false, true}});
    box.writeFile("D:\\Trading\\Stocks\\Big.dat", std::string(2 * kMiB, 'x'));
    settings(smallDocumentsSettings(box));
    const Lines before = withoutShiftwellsFolder(box.listing());

    // A dry run ends as the real run would: exit status 1, with the message.
    const SmallRun plan = runOnSmallDocuments(
        box, kMiB, {"--unattended", "--dry-run", "--path", "D:\\Trading\\Stocks", "--report", reportPath()});
    EXPECT_EQ(plan.result.status, 1) << plan.result.err;
    // C: holds the new program folder: its files are linked, and only the
    // files from Shiftwell's folder are written there.
    EXPECT_TRUE(has(plan.result.out, "\nSpace on drive C: ")) << plan.result.out;
    EXPECT_TRUE(has(plan.result.out, " bytes free (does not fit: a real run stops before changing anything)\n"))
        << plan.result.out;
    EXPECT_TRUE(has(plan.result.err, "QuorvantaUpgrade: Not enough space on drive E: the run writes "))
        << plan.result.err;
    nlohmann::json report = checkedReport(plan.result);
    EXPECT_EQ(report.at("end"), "NoSpace");
    EXPECT_EQ(report.at("outcome"), "stopped");
    EXPECT_EQ(withoutShiftwellsFolder(box.listing()), before);

    const SmallRun r = runOnSmallDocuments(box, kMiB,
                                           {"--unattended", "--accept-gbl-deletion", "--program-file",
                                            newProgram.string(), "--report", reportPath(), "--path",
                                            "D:\\Trading\\Stocks"});

    EXPECT_EQ(r.result.status, 1) << r.result.err;
    EXPECT_TRUE(has(r.result.err, "QuorvantaUpgrade: Not enough space on drive E: the run writes ")) << r.result.err;
    EXPECT_EQ(withoutShiftwellsFolder(box.listing()), before);
    EXPECT_TRUE(stdfs::is_empty(r.snapshot / "Docs"));
    report = checkedReport(r.result);
    EXPECT_EQ(report.at("end"), "NoSpace");
    EXPECT_EQ(report.at("outcome"), "stopped");
}

// Sizes from 64 KiB to 1 MiB. Below some size every run stops untouched;
// from it on, every run goes the whole road.
TEST(SmallDocumentsFileSystem, EachRunEndsUpgradedOrStopsUntouched) {
    if (!mountNamespace().whyNot.empty()) GTEST_SKIP() << mountNamespace().whyNot;
    const std::uint64_t step = testsupport::bySize<std::uint64_t>(32 * kKiB, 128 * kKiB);
    testsupport::announceSize("EachRunEndsUpgradedOrStopsUntouched",
                              testsupport::smallTestSize() ? "steps of 128 KiB" : "steps of 32 KiB");
    world::Sandbox programs = world::Sandbox::create("shiftwell-small-fs-program");
    const stdfs::path newProgram = programs.root() / "new-Quorvanta.Exe";
    const std::string key = testsupport::writeSignedProgram(newProgram, newProgramContent());

    std::optional<std::uint64_t> firstUpgraded;
    std::uint64_t stopped = 0;
    for (std::uint64_t size = 64 * kKiB; size <= kMiB; size += step) {
        SCOPED_TRACE("a tmpfs of " + std::to_string(size / kKiB) + " KiB");
        world::Sandbox box = world::Sandbox::create("shiftwell-small-fs");
        world::WorldSpec spec = world::standardWorldSpec(stdfs::path(QV_DIST_DIR));
        spec.installations = {{"D:\\Trading\\Stocks", {"C:\\Data\\CLCDATA\\"}, true, true}};
        world::buildWorld(box, spec);
        stdfs::create_directories(box.root() / "small-e");
        box.writeFile("C:\\Upgrade\\shiftwell.ini",
                      "[download]\nsigning_key = " + key + "\n" + smallDocumentsSettings(box));
        const Lines before = withoutShiftwellsFolder(box.listing());
        const std::string report = (box.root() / "report.json").string();

        const SmallRun r = runOnSmallDocuments(box, size,
                                               {"--unattended", "--accept-gbl-deletion", "--program-file",
                                                newProgram.string(), "--report", report, "--path",
                                                "D:\\Trading\\Stocks"});

        std::ifstream in(report);
        const nlohmann::json written = nlohmann::json::parse(in);
        EXPECT_EQ(written.at("exitStatus"), r.result.status);
        EXPECT_EQ(partFiles(r.snapshot), Lines{});
        EXPECT_EQ(partFiles(box.root() / "drive_c"), Lines{});
        if (r.result.status == 0) {
            if (!firstUpgraded) firstUpgraded = size;
            EXPECT_EQ(written.at("outcome"), "done");
            EXPECT_EQ(written.at("installations")[0].at("upgraded"), true);
            EXPECT_FALSE(box.exists("D:\\Trading\\Stocks\\Quorvanta.MDB"));
            const stdfs::path data = r.snapshot / "Docs" / "Quorvanta-01-Stocks";
            EXPECT_TRUE(stdfs::is_regular_file(data / "Quorvanta.mdb"));
            EXPECT_TRUE(stdfs::is_regular_file(data / "Help" / "Quorvanta_Help.chm"));
            EXPECT_TRUE(stdfs::is_regular_file(data / "Sample Rules" / "Signal Rules" / "Returns_to_GBL.sig"));
        } else {
            ++stopped;
            EXPECT_EQ(r.result.status, 1) << r.result.err;
            EXPECT_FALSE(firstUpgraded) << "a run stopped on a larger file system than one that was upgraded";
            EXPECT_TRUE(has(r.result.err, "QuorvantaUpgrade: Not enough space on drive E: the run writes "))
                << r.result.err;
            EXPECT_EQ(written.at("end"), "NoSpace");
            EXPECT_EQ(withoutShiftwellsFolder(box.listing()), before);
            EXPECT_TRUE(stdfs::is_empty(r.snapshot / "Docs"));
        }
    }
    // Both ends were seen: small file systems stop, large ones upgrade.
    EXPECT_GT(stopped, 0u);
    ASSERT_TRUE(firstUpgraded);
    std::printf("EachRunEndsUpgradedOrStopsUntouched: the first upgraded at %llu KiB\n",
                static_cast<unsigned long long>(*firstUpgraded / kKiB));
}

}  // namespace
}  // namespace offroad
