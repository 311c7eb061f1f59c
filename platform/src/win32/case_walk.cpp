// On Windows the file system finds names without regard to case itself: a
// path that is not there as written is not there at all; only whether its
// folder exists is left to tell.
#include "host_calls.h"
#include "platform/attributes.h"
#include "platform/file_system.h"

namespace platform {

void FileSystem::findByCase(const WinPath& path, const std::string& rootText, std::string,
                            Resolution& r) const {
    std::string folder = rootText;
    for (std::size_t i = 0; i + 1 < path.components.size(); ++i) {
        folder = detail::joinHost(folder, path.components[i]);
    }
    const auto a = detail::hostAttributes(folder);
    r.host = std::move(folder);
    r.parentFound = !path.isRoot() && a && (*a & attr::kDirectory) != 0;
}

}  // namespace platform
