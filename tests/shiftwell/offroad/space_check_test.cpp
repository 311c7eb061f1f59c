// Space before anything moves. The documents folder lies on drive E:, a
// file system of its own, so the data files are copied there byte by byte
// (the move into Program Files on the installations' own file system links
// them and writes nothing). A run whose copies do not fit stops before it
// changes anything, naming the drive and both figures; the dry run shows
// them for every destination drive.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "offroad_fixture.h"
#include "platform/special_folders.h"
#include "shiftwell/run/frm_main.h"
#include "shiftwell/run/run_plan.h"
#include "shiftwell/run/run_report.h"
#include "shiftwell/run/space_check.h"
#include "shiftwell/assembly/run_assembly.h"
#include "shiftwell/discovery/manual_mode.h"

namespace offroad {
namespace {

namespace stdfs = std::filesystem;

constexpr std::uint64_t kMiB = 1u << 20;

class BoxView : public shiftwell::RunView {
public:
    void messageBox(const std::string& text, const std::string& title) override {
        boxes.push_back(title + ": " + text);
    }
    Lines boxes;
};

class ContinueDialogs : public shiftwell::RunDialogs {
public:
    shiftwell::WarningChoice frmWarning() override { return shiftwell::WarningChoice::Continue; }
    void frmInfo(const std::vector<std::string>&) override {}
};

// The data files the relocation copies across to E: (every visible file of
// the installation but its program files) and the shared market data.
std::uint64_t bytesCopiedAcross(const world::Sandbox& box) {
    const std::set<std::string> programFiles = {"Quorvanta.Exe", "im32.dll", "vbis5032.dll", "Setup.EXE"};
    std::uint64_t bytes = 0;
    for (const auto& e : stdfs::recursive_directory_iterator(box.host("D:\\Trading\\Stocks"))) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && programFiles.count(name) == 0 && name != "desktop.ini") bytes += e.file_size();
    }
    for (const auto& e : stdfs::recursive_directory_iterator(box.host("C:\\Data\\CLCDATA"))) {
        if (e.is_regular_file()) bytes += e.file_size();
    }
    return bytes;
}

// In the run's own process, with the free space of E: given by the test.
class SpaceCheck : public ::testing::Test {
protected:
    SpaceCheck() : box(world::Sandbox::create("shiftwell-space", {'C', 'D', 'E'})) {
        // E: on a file system apart from C: and D:.
        shm = "/dev/shm/shiftwell-space-" + std::to_string(::getpid()) + "-" +
              box.root().filename().string();
        stdfs::create_directories(shm);
        stdfs::remove_all(box.driveFolder('E'));
        stdfs::create_directory_symlink(shm, box.driveFolder('E'));
        world::WorldSpec spec;
        spec.installations = {{"D:\\Trading\\Stocks", {"C:\\Data\\CLCDATA\\"}, false, true}};
        world::buildWorld(box, spec);
        box.writeFile("D:\\Trading\\Stocks\\Big.dat", std::string(3 * kMiB, 'x'));
        box.makeFolder("C:\\Upgrade");
        box.makeFolder("E:\\Docs");
        fs = box.fileSystem();
        platform::Settings settings;
        settings.documents = "E:\\Docs";
        special = std::make_unique<platform::SpecialFolders>(settings);
        main = std::make_unique<shiftwell::FrmMain>(*fs, *special, "C:\\Upgrade", view);
        main->setFreeSpaceSource([this](const stdfs::path& host) -> std::optional<std::uint64_t> {
            if (host.string().starts_with(box.driveFolder('E').string()) || host.string().starts_with(shm)) {
                return freeOnE;
            }
            return shiftwell::FreeSpaceOnHost(host);
        });
        phases = std::make_unique<shiftwell::RunAssembly>(*main, dialogs);
        EXPECT_TRUE(main->StartUp());
        // The new program file the run verifies before it changes anything.
        main->setSigningKeys(
            testsupport::writeSignedProgram(box.host("C:\\Upgrade\\Quorvanta.Exe"), newProgramContent()));
        main->m_ManualModeFl = true;
        EXPECT_EQ(shiftwell::ChooseManualFolder(*main, "D:\\Trading\\Stocks"), shiftwell::ChosenFolder::Added);
        main->lstDestination.setCurrentIndex(0);
        main->lstDestination.setTicked(0, true);
        shiftwell::SelectionListClick(*main, main->lstDestination);
    }
    ~SpaceCheck() override {
        phases.reset();
        main.reset();
        std::error_code ec;
        stdfs::remove_all(shm, ec);
    }

    Lines listingWithoutLogs() const {
        Lines out;
        for (const std::string& entry : box.listing()) {
            if (entry.find("QuorvantaUpgrade.Log") == std::string::npos) out.push_back(entry);
        }
        return out;
    }

    world::Sandbox box;
    std::string shm;
    std::unique_ptr<platform::FileSystem> fs;
    std::unique_ptr<platform::SpecialFolders> special;
    BoxView view;
    ContinueDialogs dialogs;
    std::unique_ptr<shiftwell::FrmMain> main;
    std::unique_ptr<shiftwell::RunAssembly> phases;
    std::uint64_t freeOnE = kMiB;
};

TEST_F(SpaceCheck, ARunThatCannotFitStopsBeforeChangingAnything) {
    const Lines before = listingWithoutLogs();
    const std::uint64_t needed = bytesCopiedAcross(box);

    main->setReportBesideLog(true);  // as the window's run does

    const shiftwell::RunOutcome outcome = main->cmdContinueInstall_Click();

    EXPECT_EQ(outcome.end, shiftwell::RunEnd::NoSpace);
    const std::string message = "Not enough space on drive E: the run writes " + shiftwell::GroupedBytes(needed) +
                                " bytes there and 1,048,576 bytes are free. Nothing has been changed.";
    EXPECT_EQ(view.boxes, Lines{"QuorvantaUpgrade: " + message});
    Lines after;
    for (const std::string& entry : listingWithoutLogs()) {
        if (!entry.ends_with(shiftwell::kRunReportName)) after.push_back(entry);
    }
    EXPECT_EQ(after, before);
    EXPECT_TRUE(box.exists("D:\\Trading\\Stocks\\Big.dat"));
    // The window's run leaves its report beside the upgrade log.
    const auto report = nlohmann::json::parse(box.readFile("C:\\Upgrade\\QuorvantaUpgrade.Report.json"));
    EXPECT_EQ(report.at("exitStatus"), 1);
    EXPECT_EQ(report.at("end"), "NoSpace");
    ASSERT_EQ(report.at("problems").size(), 1u);
    EXPECT_EQ(report.at("problems")[0].at("text"), message);
}

TEST_F(SpaceCheck, ARunThatJustFitsGoesOn) {
    freeOnE = bytesCopiedAcross(box);
    main->setReportBesideLog(true);
    const shiftwell::RunOutcome outcome = main->cmdContinueInstall_Click();
    EXPECT_EQ(outcome.end, shiftwell::RunEnd::Completed) << (view.boxes.empty() ? "" : view.boxes[0]);
    const auto report = nlohmann::json::parse(box.readFile("C:\\Upgrade\\QuorvantaUpgrade.Report.json"));
    EXPECT_EQ(report.at("end"), "Completed");
    EXPECT_EQ(report.at("installations")[0].at("dataFolder"), "E:\\Docs\\Quorvanta-01-Stocks");
    EXPECT_EQ(box.readFile("E:\\Docs\\Quorvanta-01-Stocks\\Big.dat").size(), 3 * kMiB);
    EXPECT_FALSE(box.exists("D:\\Trading\\Stocks\\Big.dat"));
}

TEST_F(SpaceCheck, TheDryRunShowsEachDestinationDrive) {
    const std::uint64_t needed = bytesCopiedAcross(box);
    ASSERT_EQ(main->cmdContinueInstall_Click(shiftwell::RunOptions{true}).end, shiftwell::RunEnd::Planned);
    const shiftwell::RunPlan plan = shiftwell::MakeRunPlan(*main);
    ASSERT_EQ(plan.space.size(), 2u);
    EXPECT_EQ(plan.space[0].drive, "C:");
    EXPECT_EQ(plan.space[0].bytesToWrite, newProgramContent().size())
        << "the move into Program Files links the files: only the new program file is written";
    EXPECT_EQ(plan.space[1].drive, "E:");
    EXPECT_EQ(plan.space[1].bytesToWrite, needed);
    const Lines lines = shiftwell::PlanLines(plan);
    const std::string line = "Space on drive E: " + shiftwell::GroupedBytes(needed) +
                             " bytes to write, 1,048,576 bytes free (does not fit: a real run stops before "
                             "changing anything)";
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

// The same through `shiftwell --unattended` on a real small file system: a
// tmpfs of 1 MiB mounted as drive E: (where mounting is allowed).
class SmallFileSystem : public OffRoad {
protected:
    SmallFileSystem() {
        mountPoint = box.root() / "small-e";
        stdfs::create_directories(mountPoint);
        mounted = testsupport::runShell("mount -t tmpfs -o size=1m tmpfs " +
                                        testsupport::shellQuoted(mountPoint.string()) + " 2>&1").status == 0;
    }
    ~SmallFileSystem() override {
        if (mounted) testsupport::runShell("umount " + testsupport::shellQuoted(mountPoint.string()));
    }
    stdfs::path mountPoint;
    bool mounted = false;
};

TEST_F(SmallFileSystem, StopsARunThatCannotFitAndShowsItInTheDryRun) {
    if (!mounted) GTEST_SKIP() << "a tmpfs cannot be mounted here";
    build({{"D:\\Trading\\Stocks", {"C:\\Data\\CLCDATA\\"}, false, true}});
    box.writeFile("D:\\Trading\\Stocks\\Big.dat", std::string(2 * kMiB, 'x'));
    stdfs::create_directories(mountPoint / "Docs");
    settings("[drives]\nE=" + mountPoint.string() + "\n[paths]\ndocuments=E:\\Docs\n");

    const auto plan = run({"--unattended", "--dry-run", "--path", "D:\\Trading\\Stocks"});
    EXPECT_EQ(plan.status, 0) << plan.err;
    // C: holds the new program folder: its files are linked, and only the
    // files from Shiftwell's folder are written there.
    EXPECT_TRUE(has(plan.out, "\nSpace on drive C: ")) << plan.out;
    EXPECT_TRUE(has(plan.out, " bytes free (does not fit: a real run stops before changing anything)\n"))
        << plan.out;

    Lines before;
    for (const std::string& entry : box.listing()) {
        if (!entry.starts_with("C:\\Upgrade\\")) before.push_back(entry);
    }
    const auto r = upgrade({"--path", "D:\\Trading\\Stocks"});

    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(has(r.err, "QuorvantaUpgrade: Not enough space on drive E: the run writes ")) << r.err;
    Lines after;
    for (const std::string& entry : box.listing()) {
        if (!entry.starts_with("C:\\Upgrade\\")) after.push_back(entry);
    }
    EXPECT_EQ(after, before);
    EXPECT_TRUE(stdfs::is_empty(mountPoint / "Docs"));
    const nlohmann::json report = checkedReport(r);
    EXPECT_EQ(report.at("end"), "NoSpace");
    EXPECT_EQ(report.at("outcome"), "stopped");
}

}  // namespace
}  // namespace offroad
