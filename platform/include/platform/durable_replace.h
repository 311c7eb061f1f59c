// Putting a finished file in place of another so that a crash leaves one or
// the other whole: the new file's bytes reach the disk first, then it takes
// the old one's name in one step, and that change is made durable too.
// Host paths, as FileSystem::findHost gives them.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// Flushes `from`, renames it onto `to` (replacing a file of that name) and
// flushes the change. On failure: false, `from` and `to` as they were, and
// `cause` says why in the system's words.
bool replaceDurably(const std::filesystem::path& from, const std::filesystem::path& to, std::string& cause);

}  // namespace platform
