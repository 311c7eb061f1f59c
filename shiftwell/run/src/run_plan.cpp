/*
 * Builds a dry-run plan: the steps a run would take, in order, worked out from the path table, the
 * removal lists and folder listings, together with the space figures, and the lines that show
 * them. Planner collects step texts and remembers the folders the plan itself would create,
 * compared without case, so later steps treat those folders as existing. It walks the real
 * subfolders to plan tree copies and passes over folder links. MakeRunPlan plans the copies row by
 * row, then the removals, then the shared data. PlannedOutcome only reports the space.
 */
#include "shiftwell/run/run_plan.h"

#include <set>
#include <string>

#include "platform/vb_error.h"
#include "platform/win_path.h"
#include "shiftwell/run/same_place.h"

namespace shiftwell {
namespace {

// The shared data folder at a fixed place. When it is present it is copied under the documents
// folder and its tree is removed.
constexpr char kOldSharedData[] = "C:\\Data\\CLCDATA";

std::string withoutTrailingSlash(std::string_view folder) {
    std::string text(platform::trimBlanks(folder));
    if (!text.empty() && text.back() == '\\') {
        text.pop_back();
    }
    return text;
}

// Collects the steps, knowing which folders the plan itself creates.
class Planner {
public:
    explicit Planner(FrmMain& main) : main_(main) {}

    // A folder that exists, or that an earlier step already creates, gets no step. Case-folding
    // makes "C:\A" and "c:\a" one folder.
    void createFolder(const std::string& folder) {
        if (!exists(folder)) {
            created_.insert(platform::foldCase(folder));
            steps.push_back("create folder " + folder);
        }
    }

    // The subfolder tree of `source` recreated under `destination`.
    void duplicateTree(const std::string& source, const std::string& destination) {
        // Links are not entered, so a link that points back up the tree cannot make this recursion
        // endless.
        for (const std::string& name : subfolders(source)) {
            createFolder(destination + "\\" + name);
            duplicateTree(source + "\\" + name, destination + "\\" + name);
        }
    }

    // Folders first, then (when the warning was accepted) the *.GBL files of
    // the source, then the files. `tree` is the folder whose subfolders the
    // source will hold by then.
    void copyTree(const std::string& source, const std::string& destination, bool dataOnly,
                  bool deleteGbl, const std::string& tree) {
        // The destination folder comes first, then its subfolder tree, then the optional *.GBL
        // deletion, and last the file copy.
        createFolder(destination);
        duplicateTree(tree, destination);
        if (deleteGbl) {
            steps.push_back("delete files " + source + "\\*.GBL (with their .001 files)");
        }
        steps.push_back("copy files " + source + " -> " + destination +
                        (dataOnly ? " (data files: all but program files and the upgrade log)"
                                  : " (every file but the upgrade log)"));
    }

    bool exists(const std::string& folder) {
        return created_.count(platform::foldCase(folder)) != 0 || main_.DirectoryExist(folder);
    }

    std::vector<std::string> steps;

private:
    // The subfolders a walk enters; a link to a folder is passed over and
    // named once.
    std::vector<std::string> subfolders(const std::string& folder) {
        std::vector<std::string> names;
        try {
            for (const platform::DirEntry& entry :
                 main_.fs().dir(folder + "\\*.*", platform::attr::kDirectory)) {
                // A listing that asks for directories can also return files, so the attribute is
                // checked again. The "." and ".." entries are skipped so the walk does not loop on
                // itself.
                if ((entry.attributes & platform::attr::kDirectory) == 0 || entry.name == "." ||
                    entry.name == "..") {
                    continue;
                }
                if ((entry.attributes & platform::attr::kReparsePoint) != 0) {
                    passOverLink(folder + "\\" + entry.name);
                } else {
                    names.push_back(entry.name);
                }
            }
        } catch (const platform::VbError&) {
            // an unreadable folder adds no subfolders, as the copy walkers pass it over
        }
        return names;
    }

    void passOverLink(const std::string& path) {
        // Each link is named once, even though the same source tree is walked twice: once for the
        // program copy and once for the data copy.
        if (linksNamed_.insert(platform::foldCase(path)).second) {
            steps.push_back("pass over " + path + " (a link to a folder, not entered)");
        }
    }

    FrmMain& main_;
    std::set<std::string> created_;
    std::set<std::string> linksNamed_;
};

void planSharedData(FrmMain& main, Planner& planner, const std::string& documents) {
    const std::string data = documents + "\\Data";
    if (main.DirectoryExist(kOldSharedData)) {
        planner.createFolder(data);
        planner.copyTree(kOldSharedData, data + "\\CLCDATA", false, false, kOldSharedData);
        planner.steps.push_back(std::string("remove tree ") + kOldSharedData);
    }
    // Parents come before children in this list, so each folder's parent is already created or
    // planned when its own step is added.
    for (const std::string& folder : {documents, data, data + "\\ClcData",
                                      data + "\\Selects-CSI", data + "\\Rates"}) {
        planner.createFolder(folder);
    }
    const std::string app = withoutTrailingSlash(main.m_AppPath);
    // Each pair maps a folder under the application folder to its target under the documents
    // folder. Only the top-level files of each present source are copied.
    const std::pair<const char*, const char*> fills[] = {{"\\Selects-CSI", "\\Data\\Selects-CSI"},
                                                         {"\\Rates", "\\Data\\Rates"},
                                                         {"\\Data", "\\Data"},
                                                         {"\\Data\\ClcData", "\\Data\\ClcData"}};
    for (const auto& [source, target] : fills) {
        if (main.DirectoryExist(app + source)) {
            planner.steps.push_back("copy files " + app + source + "\\*.* -> " + documents +
                                    target + " (files of the folder only)");
        }
    }
}

}  // namespace

RunPlan MakeRunPlan(FrmMain& main, std::optional<std::uint64_t> newProgramFileBytes) {
    RunPlan plan;
    Planner planner(main);
    const std::string documents = main.GetSpecialFolder(platform::csidl::kPersonal);
    for (std::int32_t r = 0; r <= main.OldNewPathCnt; ++r) {
        const OldNewPath& row = main.OldNewPathTbl.at(static_cast<std::size_t>(r));
        // Rows without an old path or a data path are skipped, among them the empty row the table
        // starts with.
        if (row.OldPath.empty() || row.DataPath.empty()) {
            continue;
        }
        const std::string source = withoutTrailingSlash(row.OldPath);
        // The item starts as in place: its program folder is the source itself and its data folder
        // is the row's trimmed DataPath.
        PlannedInstallation item{source, row.NeedsMove, source,
                                 std::string(platform::trimBlanks(row.DataPath))};
        if (row.NeedsMove) {
            item.programFolder = withoutTrailingSlash(row.NewPath);
            item.dataFolder = documents + "\\" + main.GetExeName(row.NewPath) + "\\";
            // The program copy deletes the *.GBL files when the warning was accepted
            // (m_GblFoundFl).
            planner.copyTree(source, item.programFolder, false, main.m_GblFoundFl, source);
        }
        // The data files come from the program folder, whose tree is the
        // installation's; its *.GBL files are gone already when it moved.
        // A program folder that is its own data folder keeps them in place.
        if (SamePlace(main.fs(), item.programFolder, item.dataFolder)) {
            planner.steps.push_back("keep data files in place in " + item.programFolder +
                                    " (its own data folder)");
        } else {
            // The data copy reads from the program folder, which is the new one for a moved
            // installation. The *.GBL files are deleted here only for an in-place installation,
            // because the program copy has already deleted them for a moved one. The tree is the
            // source's in both cases.
            planner.copyTree(item.programFolder, withoutTrailingSlash(item.dataFolder), true,
                             main.m_GblFoundFl && !row.NeedsMove, source);
        }
        plan.installations.push_back(std::move(item));
    }
    const auto isDataFolder = [&](const std::string& folder) {
        for (const PlannedInstallation& item : plan.installations) {
            if (SamePlace(main.fs(), folder, item.dataFolder)) return true;
        }
        return false;
    };
    // Index 0 is skipped: runUpgrade resets these lists to a single empty placeholder, and
    // sortRemovalLists appends after it. RelocOldDirs and RelocNewDirs grow in step, so k pairs an
    // old folder with its new one.
    for (std::size_t k = 1; k < main.RelocOldDirs.size(); ++k) {
        planner.steps.push_back("remove tree " + main.RelocOldDirs[k]);
        // A new program folder that is also some installation's data folder keeps its data files.
        if (!isDataFolder(main.RelocNewDirs[k])) {
            planner.steps.push_back("remove data files from " + main.RelocNewDirs[k] +
                                    " (program files stay)");
        }
    }
    for (std::size_t k = 1; k < main.InPlaceDirs.size(); ++k) {
        if (!isDataFolder(main.InPlaceDirs[k])) {
            planner.steps.push_back("remove data files from " + main.InPlaceDirs[k] +
                                    " (program files stay)");
        }
    }
    // Shared data is planned last, after every installation and every removal.
    planSharedData(main, planner, documents);
    plan.steps = std::move(planner.steps);
    plan.space = PlanSpace(main, newProgramFileBytes);
    return plan;
}

// The record is reopened only so that the space report is recorded. Nothing is carried out, and
// the end is Planned or NoSpace.
RunOutcome PlannedOutcome(FrmMain& main, const RunPlan& plan) {
    main.record().reopen();
    main.record().enterRun();
    const bool fit = ReportWhatDoesNotFit(main, plan.space);
    main.record().finish();
    return RunOutcome(fit ? RunEnd::Planned : RunEnd::NoSpace);
}

std::vector<std::string> PlanLines(const RunPlan& plan) {
    std::vector<std::string> lines;
    lines.push_back("Dry run: nothing has been changed on disk.");
    int number = 0;
    for (const PlannedInstallation& item : plan.installations) {
        lines.push_back("Installation " + std::to_string(++number) + ": " + item.folder);
        lines.push_back(std::string("  Moves to Program Files: ") + (item.moves ? "yes" : "no"));
        lines.push_back("  Program folder: " + item.programFolder +
                        (item.moves ? " (new)" : " (stays)"));
        lines.push_back("  Data folder: " + item.dataFolder);
    }
    for (const DriveSpace& space : plan.space) {
        lines.push_back(SpaceLine(space) +
                        (space.fits() ? "" : " (does not fit: a real run stops before changing anything)"));
        // Drives with nothing to write get no "for:" line.
        if (space.bytesToWrite > 0) {
            lines.push_back("  for: " + SpaceUsesText(space));
        }
    }
    lines.push_back("The run would, in this order:");
    for (const std::string& step : plan.steps) {
        lines.push_back("  " + step);
    }
    return lines;
}

}  // namespace shiftwell
