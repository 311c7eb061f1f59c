// Dir and its folders-only form, over the backend's listing.
#include "platform/file_system.h"

namespace platform {

std::vector<DirEntry> FileSystem::dir(std::string_view pattern, int attributes) const {
    return list(pattern, attributes, false);
}

std::vector<DirEntry> FileSystem::dirFolders(std::string_view pattern, int attributes) const {
    return list(pattern, attributes | attr::kDirectory, true);
}

}  // namespace platform
