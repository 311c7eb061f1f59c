#include "platform/special_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

std::string hostUserName() {
    if (const char* user = std::getenv("USER"); user && *user) return user;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name) return pw->pw_name;
    return "user";
}

namespace {
std::string withoutTrailingBackslash(std::string s) {
    while (s.size() > 3 && (s.back() == '\\' || s.back() == '/')) s.pop_back();
    return s;
}
}  // namespace

SpecialFolders::SpecialFolders(const Settings& s)
    : programFiles_(withoutTrailingBackslash(s.programFiles.value_or("C:\\Program Files"))),
      documents_(withoutTrailingBackslash(s.documents.value_or("C:\\users\\" + hostUserName() + "\\Documents"))),
      system_(withoutTrailingBackslash(s.system.value_or("C:\\windows\\system32"))) {}

std::optional<std::string> SpecialFolders::lookup(int id) const {
    const std::string* folder = nullptr;
    switch (id) {
        case csidl::kPersonal: folder = &documents_; break;
        case csidl::kSystem: folder = &system_; break;
        case csidl::kProgramFiles: folder = &programFiles_; break;
        default: return std::nullopt;
    }
    if (folder->empty()) return std::nullopt;
    return *folder;
}

}  // namespace platform
