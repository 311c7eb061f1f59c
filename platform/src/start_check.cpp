/*
 * Lists, before a program runs, each place it needs that lies on no mapped drive: the program's
 * own folder and every special folder asked for. Each problem is one message with a hint on
 * mapping the drive or naming another folder. An empty list means nothing is missing.
 */
#include "platform/start_check.h"

#include "system_defaults.h"

namespace platform {

namespace {

std::string folderName(int csidl) {
    switch (csidl) {
        case csidl::kPersonal: return "the documents folder";
        case csidl::kProgramFiles: return "the Program Files folder";
        case csidl::kSystem: return "the system folder";
        default: return "special folder " + std::to_string(csidl);
    }
}

std::optional<std::string> problemOf(const Environment& env, int csidl) {
    const SpecialFolder* folder = env.special.folder(csidl);
    // An id that SpecialFolders does not know gives no problem.
    if (!folder) return std::nullopt;
    if (!folder->unmappedHostPath.empty()) {
        return folder->settingName + "=" + folder->unmappedHostPath + " lies on no drive: " + detail::kHoldingDriveHint;
    }
    const auto path = parseAbsoluteWinPath(folder->path);
    // A path that does not parse as an absolute Windows path, or whose drive has a root, is no
    // problem here.
    if (!path || env.fs->drives().root(path->drive)) return std::nullopt;
    const std::string letter(1, path->drive);
    return folderName(csidl) + " " + folder->path + " lies on drive " + letter + ":, which is not mapped: " +
           detail::missingDriveHint(path->drive) + ", or name another folder with " + folder->settingName;
}

}  // namespace

std::vector<std::string> checkDrivesAtStart(const Environment& env, const std::vector<int>& specialFolders) {
    std::vector<std::string> problems;
    // An empty programFolder means the program's host folder has no Windows form.
    if (env.programFolder.empty()) {
        problems.push_back("the program's folder " + env.programHostFolder.string() + " lies on no drive: " +
                           detail::kHoldingDriveHint);
    }
    for (int csidl : specialFolders) {
        if (auto problem = problemOf(env, csidl)) problems.push_back(std::move(*problem));
    }
    return problems;
}

}  // namespace platform
