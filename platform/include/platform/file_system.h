// Windows file-system semantics: the system's own on Windows, imitated over
// ordinary Linux folders elsewhere (the backend is chosen at build time).
//
// Every path given to FileSystem is a Windows path ("C:\Data\x.txt",
// "x.txt" relative to the current directory, "\x" on the current drive);
// over Linux also a host path beginning with "/", which is taken through
// the drive map. Names are found without regard to letter case: on Windows
// by the file system; over Linux each component is taken exactly when it
// exists, else by a case-insensitive match in its folder. New entries get
// the name as given. Failures throw VbError with the run time's numbers,
// the same on both backends for the same fault.
//
// Not thread-safe: one FileSystem belongs to one thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/attributes.h"
#include "platform/drive_map.h"
#include "platform/win_path.h"

namespace platform {

struct DirEntry {
    std::string name;  // as stored on disk
    int attributes = 0;
};

class FileSystem {
public:
    explicit FileSystem(DriveMap drives);

    const DriveMap& drives() const { return drives_; }

    // --- paths -------------------------------------------------------------
    // The absolute, normalised Windows path ("C:\A\b"); 52 for a bad name,
    // 68 for a drive that is not mapped.
    WinPath fullPath(std::string_view path) const;
    std::string fullPathText(std::string_view path) const { return fullPath(path).text(); }
    // The host path of an existing entry, or nothing.
    std::optional<std::filesystem::path> findHost(std::string_view path) const;
    std::optional<std::filesystem::path> findHost(const WinPath& path) const;
    // The host path of an entry that may not exist yet: an existing entry of
    // that name in any letter case, else the existing parent folder joined
    // with the name as given. 76 when the parent folder does not exist.
    std::filesystem::path hostForCreate(std::string_view path) const;
    std::filesystem::path hostForCreate(const WinPath& path) const;
    // The absolute path under its spelling on disk: each component that
    // exists as the folder's listing shows it, the rest as given
    // ("d:\trading\STOCKS\new" -> "D:\Trading\Stocks\new"). 52 for a bad
    // name; a drive that is not mapped or not ready keeps every name as given.
    WinPath spellingOnDisk(std::string_view path) const;
    // The Windows path of a host path (through the drive map), or nothing.
    std::optional<WinPath> toWindows(const std::filesystem::path& hostPath) const;

    // --- tests ---------------------------------------------------------------
    bool exists(std::string_view path) const;  // file or folder, hidden or not
    bool isDirectory(std::string_view path) const;
    bool isFile(std::string_view path) const;

    // --- directory search ---------------------------------------------------
    // The entries matching `pattern` (wildcards in the last component), as
    // the Windows directory search with an attribute mask sees them:
    // normal, read-only and archive files always; folders with
    // attr::kDirectory (then "." and ".." too, except at a drive root);
    // hidden ones with attr::kHidden, system ones with attr::kSystem.
    // Sorted without regard to case, on every backend alike ("." and ".."
    // first, then by the names' simple case folding). The archive bit is
    // the system's on Windows; over Linux only a stored one shows. A folder
    // that does not exist lists
    // nothing; a drive that is not mapped throws 52, one whose root is
    // missing 71.
    std::vector<DirEntry> dir(std::string_view pattern, int attributes = attr::kNormal) const;
    // The folders among what dir(pattern, attr::kDirectory | attributes)
    // lists ("." and ".." included), without asking the host about entries
    // its listing already shows to be files: a walk over a tree of many
    // files pays for its folders only.
    std::vector<DirEntry> dirFolders(std::string_view pattern, int attributes = attr::kDirectory) const;

    // --- operations ----------------------------------------------------------
    void mkDir(std::string_view path);                 // 75 exists, 76 parent missing
    void rmDir(std::string_view path);                 // 75 not empty, 76 missing
    void fileCopy(std::string_view from, std::string_view to);  // replaces the target
    void rename(std::string_view from, std::string_view to);    // 58 when the target exists
    void kill(std::string_view pattern);               // files only; 53 when nothing matches
    // Gives the file `from` the second name `to` on the same drive (a hard
    // link), so no byte is copied. False, with nothing made, where no link
    // can be: another drive, a file system without links, a file with too
    // many names; then the caller copies. 53 when `from` is missing or a
    // folder, 58 when `to` exists, 76 when its folder does not.
    bool hardLink(std::string_view from, std::string_view to);
    int getAttr(std::string_view path) const;          // 53 / 76 when missing
    void setAttr(std::string_view path, int attributes);
    std::int64_t fileLen(std::string_view path) const;

    // --- current directory --------------------------------------------------
    // Kept here as a Windows path, one per drive, not in the process.
    std::string curDir() const;                 // of the current drive
    std::string curDir(char drive) const;
    void chDir(std::string_view path);          // sets that drive's directory; 76 when missing
    void chDrive(std::string_view drive);       // 68 when not mapped
    // chDrive + chDir in one step: the whole current directory becomes `path`.
    void setCurrentDirectory(std::string_view path);

    // Forgets cached case-insensitive resolutions (after changes made by
    // other programs that rename or create entries).
    void clearCache() const {
        resolved_.clear();
        listings_.clear();
        listedNames_ = 0;
    }

private:
    std::vector<DirEntry> list(std::string_view pattern, int attributes, bool foldersOnly) const;
    // Where a Windows path lies on the host. When the whole path exists,
    // `host` is its host path; otherwise it is the deepest existing folder
    // and `parentFound` says whether that folder is the path's parent.
    struct Resolution {
        std::string host;
        bool found = false;
        bool parentFound = false;
        bool driveReady = true;  // false: drive not mapped or its root is missing
    };
    Resolution resolve(const WinPath& path) const;
    // The rest of resolve() for a path that is not there as written: over
    // Linux a walk that matches each name without regard to case, on
    // Windows only the check of its folder (the system folds case itself).
    void findByCase(const WinPath& path, const std::string& rootText, std::string exact, Resolution& r) const;
    bool walk(const WinPath& path, const std::string& rootText, bool reread, Resolution& r,
              bool& usedRemembered) const;
    bool driveReady(char drive) const;
    // Whether the path found at `r` is a folder (asked of the system).
    bool isFolderAt(const Resolution& r, const WinPath& path) const;
    // A Windows path text made whole against the current drive and folders.
    WinPath againstCurrentFolder(std::string_view path) const;
    // Throws the error for a path that is not there: 71 drive not ready,
    // 76 a folder on the way missing, else 53.
    [[noreturn]] void throwMissing(const Resolution& r, std::string_view routine,
                                   const WinPath& path) const;
    std::filesystem::path existingHost(const WinPath& path, std::string_view routine) const;
    // The host text of an existing entry; throws as throwMissing.
    std::string existingHostText(const WinPath& path, std::string_view routine) const;
    void noteCreated() const { resolved_.clear(); }
    // The entry of host folder `folder` named `name` in any letter case, from
    // the remembered listing of that folder (read again when `reread`).
    bool findInListing(const std::string& folder, const std::string& name, bool reread,
                       std::string& actual) const;

    DriveMap drives_;
    char currentDrive_ = 'C';
    std::unordered_map<char, WinPath> currentDirs_;
    // Exact Windows path text -> host path found by a case-insensitive walk.
    mutable std::unordered_map<std::string, std::string> resolved_;
    // Host folder -> (folded name -> name on disk). Only a hint: a hit is
    // checked with stat(), a miss reads the folder again.
    mutable std::unordered_map<std::string, std::unordered_map<std::string, std::string>> listings_;
    mutable std::size_t listedNames_ = 0;
};

}  // namespace platform
