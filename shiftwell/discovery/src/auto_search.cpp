// The auto search: a walk over a whole drive listing every folder that holds
// Quorvanta.Exe, Quorvanta.MDB and DataTables directly, with its cancel button.
#include <cctype>

#include "platform/attributes.h"
#include "platform/vb_error.h"
#include "platform/win_path.h"
#include "shiftwell/discovery/window_core.h"

namespace shiftwell {
namespace {

constexpr char kCancelled[] = "Auto Find Cancelled...";

bool isFolder(const platform::DirEntry& entry) {
    return (entry.attributes & platform::attr::kDirectory) != 0;
}

// The folder's markers, from one listing of its visible files and folders:
// the program file and the database as plain files, DataTables as any entry.
int countMarkers(const std::vector<platform::DirEntry>& entries, const std::string& exeName) {
    int count = 0;
    bool exe = false;
    bool mdb = false;
    bool tables = false;
    for (const platform::DirEntry& entry : entries) {
        if (!exe && !isFolder(entry) && platform::equalsNoCase(entry.name, exeName)) {
            exe = true;
            ++count;
        } else if (!mdb && !isFolder(entry) && platform::equalsNoCase(entry.name, "Quorvanta.MDB")) {
            mdb = true;
            ++count;
        } else if (!tables && platform::equalsNoCase(entry.name, "DataTables")) {
            tables = true;
            ++count;
        }
    }
    return count;
}

}  // namespace

void WindowCore::paceEvents() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastEvents_ >= pacing_) {
        lastEvents_ = now;
        main_.DoEvents();
    }
}

void WindowCore::cmdStartAuto_Click() {
    if (searching_ || runUnderWay()) {
        return;
    }
    searching_ = true;
    main_.m_CancelAutoFl = false;
    main_.m_GblFoundFl = false;
    main_.BusyPointer(true);
    main_.lstAutoPaths.clear();
    set(Control::optManual, std::nullopt, false);
    set(Control::optAuto, std::nullopt, false);
    view_.autoFindLook(AutoFindLook::Searching);
    set(Control::cmdStartAuto, false, std::nullopt);
    set(Control::cmdCancelAuto, true, true);
    // No run starts inside a search: Continue stays off until it ends.
    set(Control::cmdContinueInstall, std::nullopt, false);
    main_.DoEvents();
    lastEvents_ = std::chrono::steady_clock::now();
    view_.focus(Control::cmdCancelAuto);
    main_.Report("Starting Auto Find Installation...");

    std::string root;
    if (drive_) {
        root = {static_cast<char>(std::tolower(static_cast<unsigned char>(*drive_))), ':'};
    } else {
        const std::string current = main_.fs().curDir();
        root = current.substr(0, current.find('\\'));
    }
    main_.Report("Begin searching Paths/Subdirectories...");
    FindInstallations(root, kProgramFileName);
    view_.autoFindLook(AutoFindLook::Done);
    if (main_.m_CancelAutoFl) {
        main_.m_CancelAutoFl = false;
        main_.Report(kCancelled);
    } else {
        main_.Report("Finish searching Paths/Subdirectories...");
        main_.SetLabel(LabelId::AutoFind, "Click all checkboxes you want to upgrade.");
    }
    searching_ = false;
    lstAutoPaths_Click();
    set(Control::optManual, std::nullopt, true);
    set(Control::optAuto, std::nullopt, true);
    set(Control::cmdStartAuto, true, std::nullopt);
    set(Control::cmdCancelAuto, false, std::nullopt);
    set(Control::cmdStartAuto, std::nullopt, false);
    main_.BusyPointer(false);
    if (exitAfterSearch_) {
        main_.UnloadMainWindow();
    }
}

void WindowCore::cmdCancelAuto_Click() {
    // The flag is the search's alone; it never reaches a run.
    if (!searching_) {
        return;
    }
    main_.m_CancelAutoFl = true;
    main_.BusyPointer(false);
}

// Depth first, a folder before its subfolders; the subfolder names are all
// collected before the walk descends, so one listing is open at a time.
// Every error counts as finding nothing, and the walk goes on.
void WindowCore::FindInstallations(const std::string& folder, const std::string& exeName) {
    if (main_.m_CancelAutoFl) {
        main_.SetLabel(LabelId::AutoFind, kCancelled);
        return;
    }
    std::vector<platform::DirEntry> entries;
    try {
        entries = main_.fs().dir(folder + "\\*", platform::attr::kDirectory);
    } catch (const platform::VbError&) {
        entries.clear();
    }
    const int markers = countMarkers(entries, exeName);
    for (int i = 0; i < markers; ++i) {
        paceEvents();
    }
    if (markers == 3) {
        main_.AddAutoPathItem(folder);
    }
    std::vector<std::string> subfolders;
    for (platform::DirEntry& entry : entries) {
        // A link to a folder is never entered: a loop would make the walk endless.
        if (isFolder(entry) && (entry.attributes & platform::attr::kReparsePoint) == 0 &&
            entry.name != "." && entry.name != "..") {
            main_.SetLabel(LabelId::AutoFind, "Searching Path: " + folder + "\\" + entry.name);
            subfolders.push_back(std::move(entry.name));
        }
        paceEvents();
    }
    for (const std::string& name : subfolders) {
        FindInstallations(folder + "\\" + name, exeName);
        paceEvents();
    }
}

}  // namespace shiftwell
