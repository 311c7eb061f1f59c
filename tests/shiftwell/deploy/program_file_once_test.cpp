// The whole run, with the phases both front ends plug in, over the standard
// world: the new program file is verified once, before the run changes
// anything. Refused then, it stops the run with nothing on disk changed;
// verified, its bytes are what every installation gets, even when the file
// in Shiftwell's folder is replaced while the run goes on.
#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "download_test_support.h"
#include "run_test_support.h"
#include "shiftwell/assembly/run_assembly.h"
#include "shiftwell/run/run_report.h"
#include "world/standard_world.h"

namespace {

using Lines = std::vector<std::string>;

constexpr char kProgram[] = "C:\\Upgrade\\Quorvanta.Exe";

class ContinueDialogs : public shiftwell::RunDialogs {
public:
    shiftwell::WarningChoice frmWarning() override { return shiftwell::WarningChoice::Continue; }
    void frmInfo(const std::vector<std::string>&) override {}
};

// Another build of the new program, signed with the same key.
std::string anotherSignedBuild() {
    std::string bytes = "MZ another build of the new program ";
    for (const char c : std::string("Standard_Edition")) {
        bytes += c;
        bytes += '\0';
    }
    return bytes + std::string(500, 'b');
}

class ProgramFileOnce : public ::testing::Test {
protected:
    ProgramFileOnce() : box(world::Sandbox::create("program-file-once")) {
        const world::WorldSpec spec = world::standardWorldSpec(std::filesystem::path(QV_DIST_DIR));
        world::buildWorld(box, spec);
        fs = box.fileSystem();
        main = std::make_unique<shiftwell::FrmMain>(*fs, special, "C:\\Upgrade", view, runtest::fixedTime);
        main->setSigningKeys(downloadtest::testKeyText());
        main->setReportBesideLog(true);
        assembly = std::make_unique<shiftwell::RunAssembly>(*main, dialogs);
        EXPECT_TRUE(main->StartUp());
        main->m_AutoModeFl = true;
        for (std::size_t i = 0; i < spec.installations.size(); ++i) {
            main->AddAutoPathItem(spec.installations[i].folder);
            main->lstAutoPaths.setTicked(i, true);
        }
        main->lstAutoPaths.setCurrentIndex(0);
    }
    ~ProgramFileOnce() override {
        assembly.reset();
        main.reset();
    }

    // The sandbox without the upgrade logs and the run's report.
    Lines listingWithoutLogs() const {
        Lines out;
        for (const std::string& entry : box.listing()) {
            if (entry.find("QuorvantaUpgrade.") == std::string::npos) out.push_back(entry);
        }
        return out;
    }

    world::Sandbox box;
    std::unique_ptr<platform::FileSystem> fs;
    platform::SpecialFolders special{platform::Settings{}};
    runtest::RecordingView view;
    ContinueDialogs dialogs;
    std::unique_ptr<shiftwell::FrmMain> main;
    std::unique_ptr<shiftwell::RunAssembly> assembly;
};

TEST_F(ProgramFileOnce, ABadSignatureAtTheStartStopsTheRunBeforeAnyChange) {
    box.writeFile(kProgram, downloadtest::programBytes(4000));
    box.writeFile(std::string(kProgram) + ".sig", downloadtest::signatureOf(downloadtest::programBytes(4000, 'S')));
    const Lines before = listingWithoutLogs();

    const shiftwell::RunOutcome outcome = main->cmdContinueInstall_Click();

    const std::string text =
        "VerifyProgramFile error: The file C:\\Upgrade\\Quorvanta.Exe could not be verified: the signature does "
        "not match the file. Nothing has been changed.";
    EXPECT_EQ(outcome.end, shiftwell::RunEnd::PhaseFailed);
    EXPECT_EQ(outcome.failure, text);
    EXPECT_EQ(view.boxes, Lines{"QuorvantaUpgrade: " + text});
    EXPECT_EQ(listingWithoutLogs(), before);
    EXPECT_FALSE(view.closed) << "the window stays open, as after any run that ended early";
    const auto report = nlohmann::json::parse(box.readFile("C:\\Upgrade\\" + std::string(shiftwell::kRunReportName)));
    EXPECT_EQ(report.at("end"), "PhaseFailed");
    EXPECT_EQ(report.at("exitStatus"), 1);
    ASSERT_EQ(report.at("problems").size(), 1u);
    EXPECT_EQ(report.at("problems")[0].at("where"), "Run");
    EXPECT_EQ(report.at("problems")[0].at("phase"), "VerifyProgramFile");
    for (const auto& installation : report.at("installations")) {
        EXPECT_TRUE(installation.at("phases").empty()) << installation.at("source");
        EXPECT_TRUE(installation.at("programFolder").is_null()) << installation.at("source");
    }
}

TEST_F(ProgramFileOnce, AFileReplacedDuringTheRunIsNotDeployed) {
    const std::string checked = downloadtest::programBytes(4000);
    downloadtest::placeSignedProgram(box, kProgram, checked);
    // Once the first installation is copied (well after the check, before
    // any program file is deployed), another signed build takes its place.
    bool replaced = false;
    view.onDoEvents = [&] {
        const auto& installations = main->record().installations();
        if (!replaced && !installations.empty() && !installations[0].phases.empty()) {
            downloadtest::placeSignedProgram(box, kProgram, anotherSignedBuild());
            replaced = true;
        }
    };

    const shiftwell::RunOutcome outcome = main->cmdContinueInstall_Click();

    EXPECT_EQ(outcome.end, shiftwell::RunEnd::Completed) << outcome.failure;
    ASSERT_TRUE(replaced);
    EXPECT_EQ(box.readFile(kProgram), anotherSignedBuild());
    ASSERT_EQ(main->record().installations().size(), 3u);
    for (const shiftwell::InstallationRecord& installation : main->record().installations()) {
        EXPECT_EQ(box.readFile(installation.programFolder + "\\Quorvanta.Exe"), checked) << installation.source;
    }
    EXPECT_EQ(std::count(view.processing.begin(), view.processing.end(), "Found: Professional_Edition"), 3)
        << "each help file is of the deployed program's edition";
    EXPECT_EQ(std::count(view.processing.begin(), view.processing.end(), "Found: Standard_Edition"), 0);
}

}  // namespace
