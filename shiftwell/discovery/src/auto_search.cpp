// The auto search: a walk over a whole drive listing every folder that holds
// Quorvanta.Exe, Quorvanta.MDB and DataTables directly.
#include "shiftwell/discovery/auto_search.h"

#include "platform/attributes.h"
#include "platform/vb_error.h"
#include "platform/win_path.h"

namespace shiftwell {
namespace {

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

// Depth first, a folder before its subfolders; the subfolder names are all
// collected before the walk descends, so one listing is open at a time.
// Every error counts as finding nothing, and the walk goes on.
void FindInstallations(FrmMain& main, const std::string& folder, const std::string& exeName,
                       const std::function<void()>& paceEvents) {
    if (main.m_CancelAutoFl) {
        main.SetLabel(LabelId::AutoFind, kAutoFindCancelled);
        return;
    }
    std::vector<platform::DirEntry> entries;
    try {
        entries = main.fs().dir(folder + "\\*", platform::attr::kDirectory);
    } catch (const platform::VbError&) {
        entries.clear();
    }
    const int markers = countMarkers(entries, exeName);
    for (int i = 0; i < markers; ++i) {
        paceEvents();
    }
    if (markers == 3) {
        main.AddAutoPathItem(folder);
    }
    std::vector<std::string> subfolders;
    for (platform::DirEntry& entry : entries) {
        // A link to a folder is never entered: a loop would make the walk endless.
        if (isFolder(entry) && (entry.attributes & platform::attr::kReparsePoint) == 0 &&
            entry.name != "." && entry.name != "..") {
            main.SetLabel(LabelId::AutoFind, "Searching Path: " + folder + "\\" + entry.name);
            subfolders.push_back(std::move(entry.name));
        }
        paceEvents();
    }
    for (const std::string& name : subfolders) {
        FindInstallations(main, folder + "\\" + name, exeName, paceEvents);
        paceEvents();
    }
}

}  // namespace shiftwell
