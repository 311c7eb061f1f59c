// Space before anything moves. The documents folder lies on drive E:, a
// file system of its own, so the data files are copied there byte by byte
// (the move into Program Files on the installations' own file system links
// them and writes nothing). A run whose writes do not fit stops before it
// changes anything, naming the drive and both figures; the dry run shows
// them for every drive the run writes to.
//
// The planner's figures are checked here against what the disk takes: whole
// allocation units, a copy where a file system cannot link, the migration's
// peak, the help file and the deployment's files. The free space, the
// allocation unit and the linking of a drive are told by the test.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "offroad_fixture.h"
#include "platform/special_folders.h"
#include "shiftwell/deploy/sample_rules.h"
#include "shiftwell/run/frm_main.h"
#include "shiftwell/run/run_plan.h"
#include "shiftwell/run/run_report.h"
#include "shiftwell/run/run_status.h"
#include "shiftwell/run/space_check.h"
#include "shiftwell/assembly/run_assembly.h"
#include "shiftwell/discovery/manual_mode.h"
#include "shiftwell/samples/zip_writer.h"

namespace offroad {
namespace {

namespace stdfs = std::filesystem;
using shiftwell::SpaceUse;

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

std::uint64_t roundedUp(std::uint64_t bytes, std::uint64_t unit) { return (bytes + unit - 1) / unit * unit; }

// The visible files of a host tree (desktop.ini is hidden in the world),
// each rounded up to `unit`; `keep` picks the files by name.
std::uint64_t treeBytes(const stdfs::path& tree, std::uint64_t unit,
                        const std::function<bool(const std::string&)>& keep = {}) {
    std::uint64_t bytes = 0;
    for (const auto& e : stdfs::recursive_directory_iterator(tree)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && name != "desktop.ini" && (!keep || keep(name))) {
            bytes += roundedUp(e.file_size(), unit);
        }
    }
    return bytes;
}

bool dataFile(const std::string& name) {
    static const std::set<std::string> programFiles = {"Quorvanta.Exe", "im32.dll", "vbis5032.dll", "Setup.EXE"};
    return programFiles.count(name) == 0;
}

// In the run's own process, with the free space of E:, and how E: (and,
// when the test says so, C: and D:) store files, given by the test.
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
            if (onE(host)) return freeOnE;
            return shiftwell::FreeSpaceOnHost(host);
        });
        main->setStorageSource([this](const stdfs::path& host) {
            if (onE(host)) return storageOfE;
            return storageOfC ? *storageOfC : shiftwell::StorageOnHost(host);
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

    bool onE(const stdfs::path& host) const {
        return host.string().starts_with(box.driveFolder('E').string()) || host.string().starts_with(shm);
    }

    // The plan as a dry run makes it, its drives by name.
    shiftwell::RunPlan plan(std::optional<std::uint64_t> newProgramFileBytes = std::nullopt) {
        EXPECT_EQ(main->cmdContinueInstall_Click(shiftwell::RunOptions{true}).end, shiftwell::RunEnd::Planned);
        return shiftwell::MakeRunPlan(*main, newProgramFileBytes);
    }
    static shiftwell::DriveSpace drive(const shiftwell::RunPlan& plan, const std::string& name) {
        for (const shiftwell::DriveSpace& space : plan.space) {
            if (space.drive == name) return space;
        }
        ADD_FAILURE() << "no drive " << name << " in the plan";
        return {};
    }
    std::uint64_t on(const std::string& name, SpaceUse use, std::optional<std::uint64_t> programBytes = {}) {
        return drive(plan(programBytes), name).of(use);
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
    shiftwell::StorageRules storageOfE{4096, true};
    std::optional<shiftwell::StorageRules> storageOfC;  // the host's when not set
};

TEST_F(SpaceCheck, ARunThatCannotFitStopsBeforeChangingAnything) {
    const Lines before = listingWithoutLogs();
    const std::uint64_t needed = drive(plan(), "E:").bytesToWrite;
    freeOnE = needed - 1;  // one byte short

    main->setReportBesideLog(true);  // as the window's run does

    const shiftwell::RunOutcome outcome = main->cmdContinueInstall_Click();

    EXPECT_EQ(outcome.end, shiftwell::RunEnd::NoSpace);
    const std::string message = "Not enough space on drive E: the run writes " + shiftwell::GroupedBytes(needed) +
                                " bytes there and " + shiftwell::GroupedBytes(needed - 1) +
                                " bytes are free. Nothing has been changed.";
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
    freeOnE = drive(plan(), "E:").bytesToWrite;
    main->setReportBesideLog(true);
    const shiftwell::RunOutcome outcome = main->cmdContinueInstall_Click();
    EXPECT_EQ(outcome.end, shiftwell::RunEnd::Completed) << (view.boxes.empty() ? "" : view.boxes[0]);
    const auto report = nlohmann::json::parse(box.readFile("C:\\Upgrade\\QuorvantaUpgrade.Report.json"));
    EXPECT_EQ(report.at("end"), "Completed");
    EXPECT_EQ(report.at("installations")[0].at("dataFolder"), "E:\\Docs\\Quorvanta-01-Stocks");
    EXPECT_EQ(box.readFile("E:\\Docs\\Quorvanta-01-Stocks\\Big.dat").size(), 3 * kMiB);
    EXPECT_FALSE(box.exists("D:\\Trading\\Stocks\\Big.dat"));
}

// A dry run changes nothing, but ends as the real run would: a plan that
// does not fit is reported as the run reports it and is no "done".
TEST_F(SpaceCheck, ADryRunEndsAsTheRealRunWould) {
    main->setDryRun(true);
    const Lines before = box.listing();
    const std::uint64_t needed = drive(plan(), "E:").bytesToWrite;
    struct Case {
        std::uint64_t free;
        shiftwell::RunEnd end;
        const char* outcome;
        std::size_t problems;
    };
    const Case cases[] = {
        {needed - 1, shiftwell::RunEnd::NoSpace, "stopped", 1},
        {needed, shiftwell::RunEnd::Planned, "done", 0},
    };
    for (const Case& c : cases) {
        freeOnE = c.free;
        view.boxes.clear();
        const shiftwell::RunPlan made = plan();
        const shiftwell::RunOutcome outcome = shiftwell::PlannedOutcome(*main, made);
        EXPECT_EQ(outcome.end, c.end) << c.free;
        const shiftwell::RunStatus status = shiftwell::RunStatusOf(outcome, main->record());
        const auto report =
            nlohmann::json::parse(shiftwell::RunReportJson(*main, shiftwell::RunEndName(outcome.end), status));
        EXPECT_EQ(report.at("outcome"), c.outcome) << c.free;
        ASSERT_EQ(report.at("problems").size(), c.problems) << c.free;
        EXPECT_EQ(view.boxes.size(), c.problems) << c.free;
        if (c.problems > 0) {
            EXPECT_EQ(report.at("problems")[0].at("text"), shiftwell::NoSpaceText(drive(made, "E:")));
        }
    }
    EXPECT_EQ(box.listing(), before);
}

TEST_F(SpaceCheck, TheDryRunShowsEachDrive) {
    const shiftwell::RunPlan made = plan();
    ASSERT_EQ(made.space.size(), 2u);
    const shiftwell::DriveSpace& c = made.space[0];
    const shiftwell::DriveSpace& e = made.space[1];
    EXPECT_EQ(c.drive, "C:");
    EXPECT_EQ(c.of(SpaceUse::Copies), 0u) << "the move into Program Files links the files: nothing to write";
    EXPECT_GT(c.of(SpaceUse::Folders), 0u) << "the new program folder";
    EXPECT_GE(c.of(SpaceUse::Logs), 2 * shiftwell::kLogAllowance) << "Shiftwell's log and the program folder's";
    EXPECT_EQ(e.drive, "E:");
    // Every data file and the shared market data, each in whole 4 KiB units.
    const std::uint64_t across = treeBytes(box.host("D:\\Trading\\Stocks"), 4096, dataFile) +
                                 treeBytes(box.host("C:\\Data\\CLCDATA"), 4096);
    EXPECT_EQ(e.of(SpaceUse::Copies), across);
    EXPECT_GE(e.of(SpaceUse::Logs), shiftwell::kLogAllowance);
    std::uint64_t sum = 0;
    for (const std::uint64_t bytes : e.byUse) sum += bytes;
    EXPECT_EQ(sum, e.bytesToWrite);

    const Lines lines = shiftwell::PlanLines(made);
    const std::string line = "Space on drive E: " + shiftwell::GroupedBytes(e.bytesToWrite) +
                             " bytes to write, 1,048,576 bytes free (does not fit: a real run stops before "
                             "changing anything)";
    const auto at = std::find(lines.begin(), lines.end(), line);
    ASSERT_NE(at, lines.end()) << line;
    ASSERT_NE(at + 1, lines.end());
    EXPECT_TRUE(at[1].starts_with("  for: copies " + shiftwell::GroupedBytes(across) + ", ")) << at[1];
}

// A file takes whole allocation units of the file system it is written on:
// the figure grows by the rounded sizes, not by the bytes.
TEST_F(SpaceCheck, EachFileTakesWholeAllocationUnits) {
    struct Case {
        std::uint64_t unit;
        std::vector<std::size_t> sizes;
        std::uint64_t copies;  // what the files add on E:
    };
    const Case cases[] = {
        {4096, {1}, 4096},
        {4096, {4096}, 4096},
        {4096, {4097}, 8192},
        {4096, {0, 0}, 0},
        {512, {1, 513, 1024}, 512 + 1024 + 1024},
        {65536, {1, 70000}, 65536 + 131072},
        {1, {1, 2, 3}, 6},
    };
    for (const Case& c : cases) {
        storageOfE.allocationUnit = c.unit;
        const std::uint64_t before = on("E:", SpaceUse::Copies);
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            box.writeFile("D:\\Trading\\Stocks\\Extra\\File" + std::to_string(i) + ".dat", std::string(c.sizes[i], 'x'));
        }
        EXPECT_EQ(on("E:", SpaceUse::Copies) - before, c.copies) << "unit " << c.unit;
        stdfs::remove_all(box.host("D:\\Trading\\Stocks\\Extra"));
    }
}

// With the *.GBL warning accepted, the *.GBL files of the installation's
// folder (and the .001 partner of each named in capitals) are deleted
// before the copy: nothing is written for them. Those of subfolders are
// copied.
TEST_F(SpaceCheck, FilesTheWarningDeletesAreNotCounted) {
    main->m_GblFoundFl = true;
    const std::uint64_t before = on("E:", SpaceUse::Copies);
    for (const char* name : {"A.GBL", "A.001", "b.gbl", "b.001", "Rules\\C.GBL"}) {
        box.writeFile(std::string("D:\\Trading\\Stocks\\") + name, std::string(5000, 'g'));
    }
    EXPECT_EQ(on("E:", SpaceUse::Copies) - before, 2u * 8192) << "b.001 and Rules\\C.GBL";
}

// On the installations' own file system the relocation gives each file a
// second name and writes nothing; where that file system makes no links,
// the copier copies each file, and the plan counts it so.
TEST_F(SpaceCheck, ARelocatedFileIsACopyWhereTheFileSystemCannotLink) {
    struct Case {
        bool links;
        std::uint64_t copiesOnC;
    };
    const std::uint64_t everyFile = treeBytes(box.host("D:\\Trading\\Stocks"), 4096);
    const Case cases[] = {{true, 0}, {false, everyFile}};
    for (const Case& c : cases) {
        storageOfC = shiftwell::StorageRules{4096, c.links};
        const shiftwell::RunPlan made = plan();
        EXPECT_EQ(drive(made, "C:").of(SpaceUse::Copies), c.copiesOnC) << "links: " << c.links;
        // Across file systems every file is a copy, linking or not.
        EXPECT_EQ(drive(made, "E:").of(SpaceUse::Copies),
                  treeBytes(box.host("D:\\Trading\\Stocks"), 4096, dataFile) +
                      treeBytes(box.host("C:\\Data\\CLCDATA"), 4096))
            << "links: " << c.links;
    }
}

// The migration's peak in the data folder: the template, and beside it the
// working copy that takes in the orders (estimated from the old database).
TEST_F(SpaceCheck, TheMigrationsPeakIsTheTemplateAndItsWorkingCopy) {
    struct Case {
        std::optional<std::size_t> templateBytes;  // none: no template beside Shiftwell
        std::size_t oldDatabaseBytes;
        std::uint64_t database;  // on E:
    };
    const Case cases[] = {
        // 48 KiB + (48 KiB + 2 x 48 KiB + one page)
        {49152, 49152, 49152 + 151552},
        {49152, 1, 49152 + 57344},
        // 53,248 (50,000 in 4 KiB units) + 50,000 + 2,007,040 in units
        {50000, 1000000, 53248 + 2060288},
        {std::nullopt, 49152, 0},
    };
    for (const Case& c : cases) {
        stdfs::remove(box.host("C:\\Upgrade\\QuorvantaNew.mdb"));
        if (c.templateBytes) box.writeFile("C:\\Upgrade\\QuorvantaNew.mdb", std::string(*c.templateBytes, 't'));
        box.writeFile("D:\\Trading\\Stocks\\Quorvanta.MDB", std::string(c.oldDatabaseBytes, 'o'));
        EXPECT_EQ(on("E:", SpaceUse::Database), c.database)
            << "template " << c.templateBytes.value_or(0) << ", old database " << c.oldDatabaseBytes;
    }
}

// The help file's size is read from the archive's central directory before
// anything is extracted: the larger of the editions' entries, in the data
// folder and beside Shiftwell, where it is extracted first.
TEST_F(SpaceCheck, TheHelpFileIsCountedFromTheArchive) {
    struct Case {
        const char* what;
        std::optional<std::vector<samples::ZipMember>> archive;  // none: no HComb.Ifo
        std::uint64_t help;                                      // on E: and on C:
    };
    const std::string k10(10000, 'p'), k5(5000, 's');
    const Case cases[] = {
        {"both editions", std::vector<samples::ZipMember>{{"Quorvanta_Help_Pro.chm", k10, {}}, {"Quorvanta_Help_Std.chm", k5, {}}}, 12288},
        {"the Standard edition's only", std::vector<samples::ZipMember>{{"Quorvanta_Help_Std.chm", k5, {}}}, 8192},
        {"a name in other letter case", std::vector<samples::ZipMember>{{"quorvanta_help_PRO.CHM", "x", {}}}, 4096},
        {"an entry in a folder, never extracted", std::vector<samples::ZipMember>{{"docs/Quorvanta_Help_Pro.chm", k10, {}}}, 0},
        {"no archive", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        stdfs::remove(box.host("C:\\Upgrade\\HComb.Ifo"));
        if (c.archive) samples::writeZip(box.host("C:\\Upgrade\\HComb.Ifo"), *c.archive);
        storageOfC = shiftwell::StorageRules{4096, true};
        const shiftwell::RunPlan made = plan();
        EXPECT_EQ(drive(made, "E:").of(SpaceUse::HelpFile), c.help) << c.what;
        EXPECT_EQ(drive(made, "C:").of(SpaceUse::HelpFile), c.help) << c.what;
    }
    box.writeFile("C:\\Upgrade\\HComb.Ifo", "not a zip archive");
    EXPECT_EQ(on("E:", SpaceUse::HelpFile), 0u);
}

// The program files go into the program folder, the sample rules into the
// data folder's Sample Rules folders. A dry run never counts a
// Quorvanta.Exe that lies beside Shiftwell (it may be a stale one): it
// counts the length it is told, or nothing.
TEST_F(SpaceCheck, TheDeliveredFilesAreCounted) {
    for (const shiftwell::SampleRule& rule : shiftwell::kSampleRules) {
        box.writeFile(std::string("C:\\Upgrade") + rule.file, std::string(100, 'r'));
    }
    box.writeFile("C:\\Upgrade\\Quorvanta.Exe", std::string(5000, 'q'));
    box.writeFile("C:\\Upgrade\\Dirscout.Exe", std::string(10, 'd'));
    storageOfC = shiftwell::StorageRules{4096, true};

    EXPECT_EQ(on("E:", SpaceUse::SampleRules), 11u * 4096);
    struct Case {
        bool dryRun;
        std::optional<std::uint64_t> told;
        std::uint64_t programFiles;  // on C:
    };
    const Case cases[] = {
        {false, std::nullopt, 8192 + 4096},
        {true, std::nullopt, 4096},
        {true, 300000, 303104 + 4096},
        {false, 300000, 303104 + 4096},
    };
    for (const Case& c : cases) {
        main->setDryRun(c.dryRun);
        EXPECT_EQ(on("C:", SpaceUse::ProgramFiles, c.told), c.programFiles)
            << "dry run " << c.dryRun << ", told " << c.told.value_or(0);
    }
}

}  // namespace
}  // namespace offroad
