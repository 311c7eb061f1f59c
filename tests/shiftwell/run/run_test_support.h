// A sandbox machine, a window that records what it is shown, and phases that
// record the calls the run makes, for the tests of the run core.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/special_folders.h"
#include "shiftwell/run/frm_main.h"
#include "world/sandbox.h"

namespace runtest {

// Records every outlet; doEvents runs an optional hook.
class RecordingView : public shiftwell::RunView, private common::ListBoxObserver {
public:
    common::ListBoxObserver* listObserver(shiftwell::ListId list) override {
        return list == shiftwell::ListId::Processing ? this : nullptr;
    }
    void statusChanged(const std::string& text) override { statuses.push_back(text); }
    void messageBox(const std::string& text, const std::string& title) override {
        boxes.push_back(title + ": " + text);
    }
    void busyPointer(bool busy) override { pointerBusy = busy; }
    void doEvents() override {
        if (onDoEvents) onDoEvents();
    }
    void mainWindowClosed() override { closed = true; }

    std::vector<std::string> processing;  // every line added, clearing or not
    std::vector<std::string> statuses;
    std::vector<std::string> boxes;
    bool pointerBusy = false;
    bool closed = false;
    std::function<void()> onDoEvents;

private:
    void lineAdded(std::size_t, const std::string& text) override { processing.push_back(text); }
};

// Every phase, recording its calls in order. CreateNewAndMove rewrites the
// row as the relocation does and adds a change entry.
class RecordingPhases : public shiftwell::RelocationPhases,
                        public shiftwell::MigrationPhases,
                        public shiftwell::DeploymentPhases,
                        public shiftwell::RunDialogs {
public:
    explicit RecordingPhases(shiftwell::RunContext& context) : context_(context) {}
    shiftwell::RunPhases phases() { return {this, this, this, this}; }

    bool CreateNewAndMove(bool needsMove, std::string& oldPath, std::string& dataPath,
                          const std::string& newPath) override;
    void SharedDataFolders() override { record("SharedDataFolders"); }
    bool validateMDB() override;
    bool TransferRecords() override {
        record("TransferRecords");
        return context_.m_InstPath == transferFailsIn;
    }
    bool ReNameMDB() override;
    bool DeleteAtbLayout() override { record("DeleteAtbLayout"); return false; }
    bool DeleteEODFiles() override { record("DeleteEODFiles"); return false; }
    void CloseConnections() override { record("CloseConnections"); }
    void RemoveFolderTree(const std::string& folder, bool removeAll) override {
        record("RemoveFolderTree(" + folder + (removeAll ? ", all)" : ", data)"));
    }
    bool VerifyProgramFile() override {
        record("VerifyProgramFile");
        if (programFileRefused) context_.ReportFailure("VerifyProgramFile error: refused by the test.");
        return programFileRefused;
    }
    void CopyQuorvantaToFolder(const std::string& folder) override {
        record("CopyQuorvantaToFolder(" + folder + ")");
    }
    void AddNewSigSizFiles() override { record("AddNewSigSizFiles"); }
    void CopyDirscoutToFolder(const std::string& folder) override {
        record("CopyDirscoutToFolder(" + folder + ")");
    }
    bool UnZipCHM_Help() override { record("UnZipCHM_Help"); return false; }
    shiftwell::WarningChoice frmWarning() override {
        record("frmWarning");
        return warningExit ? shiftwell::WarningChoice::Exit : shiftwell::WarningChoice::Continue;
    }
    void frmInfo(const std::vector<std::string>& changeList) override {
        record("frmInfo");
        shownReport = changeList;
    }

    std::vector<std::string> calls;
    // Runs after every call is recorded, with its name as recorded.
    std::function<void(const std::string&)> afterCall;
    std::set<std::string> invalidData;  // m_InstPath values whose validation fails
    std::string reNameFailsIn;          // m_InstPath where ReNameMDB fails
    std::string transferFailsIn;        // m_InstPath where TransferRecords fails
    bool relocationFails = false;
    bool programFileRefused = false;  // VerifyProgramFile refuses the new program file
    bool addChangeEntries = true;
    bool warningExit = false;
    std::function<void()> duringRelocation;
    std::vector<std::string> shownReport;

private:
    void record(std::string call) {
        calls.push_back(call);
        if (afterCall) afterCall(call);
    }
    shiftwell::RunContext& context_;
};

// A machine with C: and D:, Shiftwell in C:\Upgrade, Program Files and the
// documents folder as a Wine prefix has them.
class RunSandbox : public ::testing::Test {
protected:
    RunSandbox();

    // Builds the main window over the sandbox and runs start-up.
    shiftwell::FrmMain& start(const platform::Settings& settings = {});
    // The lines of a file in the sandbox, split at CR LF.
    std::vector<std::string> lines(const std::string& winPath) const;
    // Adds entries to lstAutoPaths in auto mode; ticked ones are listed in `ticked`.
    void listAuto(const std::vector<std::string>& entries, const std::set<std::size_t>& ticked);

    // The sandbox's listing without the upgrade logs.
    std::vector<std::string> listingWithoutLogs() const;

    std::string programFiles() const { return special_.programFiles(); }
    std::string documents() const { return special_.documents(); }

    world::Sandbox box;
    std::unique_ptr<platform::FileSystem> fs;
    RecordingView view;
    std::unique_ptr<platform::SpecialFolders> special;
    std::unique_ptr<shiftwell::FrmMain> main;

private:
    platform::SpecialFolders special_{platform::Settings{}};
};

// The sandbox with the recording phases plugged in, and the run of two
// installations the driver's tests share: D:\Trading\Stocks moves,
// C:\Program Files\Quorvanta stays.
class PhasedRunSandbox : public RunSandbox {
protected:
    shiftwell::FrmMain& startWithPhases();
    void twoInstallations();
    std::unique_ptr<RecordingPhases> phases;
};

// 14 March 2008, 17:05:09.
std::tm fixedTime();

}  // namespace runtest
