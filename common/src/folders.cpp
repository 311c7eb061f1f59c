#include "common/folders.h"

#include "platform/win_path.h"

namespace common {

std::string GetSpecialFolder(const platform::SpecialFolders& folders, int csidl,
                             std::size_t bufferSize) {
    const std::optional<std::string> found = folders.lookup(csidl);
    if (!found || found->empty() || found->size() >= bufferSize) {
        return {};
    }
    // The shell's answer ends at its first NUL character.
    const std::size_t nul = found->find('\0');
    return found->substr(0, nul);
}

std::string GetExeName(std::string_view path, std::string_view programFolder) {
    std::string_view text;
    if (path.empty()) {
        text = programFolder;
    } else {
        text = platform::trimTrailingBlanks(path);
        if (!text.empty() && text.back() == '\\') {
            text.remove_suffix(1);
        }
        if (text.empty()) {
            return {};
        }
    }
    const std::size_t slash = text.rfind('\\');
    if (slash == std::string_view::npos || slash + 1 == text.size()) {
        return {};
    }
    return std::string(text.substr(slash + 1));
}

}  // namespace common
