// A copy of a host file in place of what the target name held.
// std::filesystem::copy_file with overwrite_existing refuses an existing
// target on one volume with the source in MinGW's libstdc++ ("File exists"):
// the C run time gives no file numbers there, so every two files of a
// volume look like one. The target is removed first instead.
#pragma once

#include <filesystem>

namespace testsupport {

inline void copyReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::remove(to);
    std::filesystem::copy_file(from, to);
}

}  // namespace testsupport
