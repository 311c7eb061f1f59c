/*
 * Builds the three special folders from the [paths] settings, falling back to the system's
 * defaults. A value starting with '/' is a host path. With a drive map, it is turned into its
 * Windows form, or kept in unmappedHostPath with an empty path when no drive holds it. lookup
 * gives the Windows path, or nothing for an unknown id or an empty path.
 */
#include "platform/special_folders.h"

#include "system_defaults.h"

namespace platform {

namespace {

std::string withoutTrailingBackslash(std::string s) {
    while (s.size() > 3 && (s.back() == '\\' || s.back() == '/')) s.pop_back();
    return s;
}

bool isHostPath(const std::string& value) { return !value.empty() && value[0] == '/'; }

SpecialFolder fromSetting(const std::optional<std::string>& value, const std::string& fallback,
                          const char* key, const DriveMap* drives) {
    SpecialFolder folder;
    folder.settingName = std::string("[paths] ") + key;
    const std::string text = value.value_or(fallback);
    // Without a drive map, a path starting with '/' is kept as plain text, with only its trailing
    // separators trimmed.
    if (drives && isHostPath(text)) {
        if (const auto windows = drives->toWindows(text)) {
            folder.path = windows->text();
        } else {
            folder.unmappedHostPath = text;
        }
        return folder;
    }
    folder.path = withoutTrailingBackslash(text);
    return folder;
}

}  // namespace

SpecialFolders::SpecialFolders(const Settings& s) : SpecialFolders(s, nullptr) {}

SpecialFolders::SpecialFolders(const Settings& s, const DriveMap& drives) : SpecialFolders(s, &drives) {}

SpecialFolders::SpecialFolders(const Settings& s, const DriveMap* drives)
    : programFiles_(fromSetting(s.programFiles, detail::defaultSpecialFolder(csidl::kProgramFiles), "program_files", drives)),
      documents_(fromSetting(s.documents, detail::defaultSpecialFolder(csidl::kPersonal), "documents", drives)),
      system_(fromSetting(s.system, detail::defaultSpecialFolder(csidl::kSystem), "system", drives)) {}

const SpecialFolder* SpecialFolders::folder(int id) const {
    switch (id) {
        case csidl::kPersonal: return &documents_;
        case csidl::kSystem: return &system_;
        case csidl::kProgramFiles: return &programFiles_;
        default: return nullptr;
    }
}

std::optional<std::string> SpecialFolders::lookup(int id) const {
    const SpecialFolder* f = folder(id);
    if (!f || f->path.empty()) return std::nullopt;
    return f->path;
}

}  // namespace platform
