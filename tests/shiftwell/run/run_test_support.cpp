/*
 * Implements the run tests' helpers: a sandbox machine whose main window is built over the sandbox
 * file system with a fixed clock, and recording phases that stand in for the run's real work.
 * start rebuilds the window and runs its start-up, and startWithPhases then plugs a fresh
 * RecordingPhases into that window, so each start begins with an empty call list. The recording
 * phases act through the window's run context, so the folders, installation path and change
 * entries they write are what the run sees afterwards.
 */
#include "run_test_support.h"
#include "test_support/fixed_clock.h"

#include "common/folders.h"

namespace runtest {

std::tm fixedTime() { return testsupport::fixedTime(); }

bool RecordingPhases::CreateNewAndMove(bool needsMove, std::string& oldPath,
                                       std::string& dataPath, const std::string& newPath) {
    record("CreateNewAndMove(" + oldPath + ")");
    if (duringRelocation) duringRelocation();
    // With relocationFails set, the call is still recorded and the hook still runs, but the phase
    // returns true (failure) before any folder or row is changed.
    if (relocationFails) return true;
    if (needsMove) {
        if (!context_.fs().exists(newPath)) context_.fs().mkDir(newPath);
        // When the installation moves, the row's old path becomes the new program folder and its
        // data path becomes the documents folder plus the name GetExeName gives for the new path,
        // ending in a backslash.
        oldPath = newPath;
        dataPath = context_.GetSpecialFolder(platform::csidl::kPersonal) + "\\" +
                   context_.GetExeName(newPath) + "\\";
        if (addChangeEntries) context_.AddChangeItem("Moving " + newPath);
    }
    // The data folder with a log of its own, as the relocation leaves it.
    const std::string dataFolder = dataPath.substr(0, dataPath.size() - 1);
    if (!context_.fs().exists(dataFolder)) context_.fs().mkDir(dataFolder);
    // m_InstPath is what validateMDB, ReNameMDB and TransferRecords later compare with their
    // failure settings.
    context_.m_InstPath = dataPath;
    context_.CloseInstLog();
    context_.Report("Copied into " + dataFolder);
    if (addChangeEntries) context_.AddChangeItem("Relocating to " + dataPath);
    // false reports a relocation that succeeded.
    return false;
}

bool RecordingPhases::validateMDB() {
    record("validateMDB[" + context_.m_InstPath + "]");
    // Returns true (failure) only for an installation path listed in invalidData.
    return invalidData.count(context_.m_InstPath) != 0;
}

bool RecordingPhases::ReNameMDB() {
    record("ReNameMDB");
    return context_.m_InstPath == reNameFailsIn;
}

RunSandbox::RunSandbox() : box(world::Sandbox::create("shiftwell-run")), fs(box.fileSystem()) {
    box.makeFolder("C:\\Upgrade");
    box.makeFolder(special_.programFiles());
    box.makeFolder(special_.documents());
}

shiftwell::FrmMain& RunSandbox::start(const platform::Settings& settings) {
    // The old window is dropped before the new one is built, so a second start in one test begins
    // from a new window, as a restarted program would.
    main.reset();
    special = std::make_unique<platform::SpecialFolders>(settings);
    main = std::make_unique<shiftwell::FrmMain>(*fs, *special, "C:\\Upgrade", view, fixedTime);
    EXPECT_TRUE(main->StartUp());
    return *main;
}

std::vector<std::string> RunSandbox::lines(const std::string& winPath) const {
    const std::string text = box.readFile(winPath);
    std::vector<std::string> out;
    std::size_t from = 0;
    // Each CR LF ends a line. Text after the last CR LF is not returned, and the check below then
    // fails: "a\r\nb" gives {"a"} and a failure.
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) {
        out.push_back(text.substr(from, at - from));
    }
    EXPECT_EQ(from, text.size()) << winPath << " does not end with CR LF";
    return out;
}

std::vector<std::string> RunSandbox::listingWithoutLogs() const {
    std::vector<std::string> out;
    for (const std::string& entry : box.listing()) {
        if (entry.find("QuorvantaUpgrade.Log") == std::string::npos) out.push_back(entry);
    }
    return out;
}

shiftwell::FrmMain& PhasedRunSandbox::startWithPhases() {
    auto& m = start();
    // A new RecordingPhases for each start, so the calls of an earlier start are not carried over.
    phases = std::make_unique<RecordingPhases>(m);
    m.setPhases(phases->phases());
    return m;
}

void PhasedRunSandbox::twoInstallations() {
    box.writeFile("D:\\Trading\\Stocks\\Quorvanta.Exe", "MZ");
    box.writeFile(programFiles() + "\\Quorvanta\\Quorvanta.Exe", "MZ");
    listAuto({"D:\\Trading\\Stocks", "C:\\Program Files\\Quorvanta"}, {0, 1});
    main->lstAutoPaths.setCurrentIndex(1);
}

void RunSandbox::listAuto(const std::vector<std::string>& entries,
                          const std::set<std::size_t>& ticked) {
    // The auto-mode flags are set before any entry is added.
    main->m_AutoModeFl = true;
    main->m_ManualModeFl = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        main->AddAutoPathItem(entries[i]);
        if (ticked.count(i) != 0) main->lstAutoPaths.setTicked(i, true);
    }
}

}  // namespace runtest
