/*
 * Backs UpgradeFolder with a sandbox of its own, created per instance from the tag with drive C
 * only, in which C:\Upgrade is made at construction; the file system, every file operation and the
 * listing go straight to that sandbox by Windows path.
 */
#include "upgrade_folder.h"

#include "world/sandbox.h"

namespace downloadtest {

const std::string& upgradeFolderPath() {
    static const std::string path = "C:\\Upgrade";
    return path;
}

struct UpgradeFolder::Place {
    world::Sandbox box;
};

UpgradeFolder::UpgradeFolder(const std::string& tag)
    : place_(std::make_unique<Place>(Place{world::Sandbox::create(tag, {'C'})})) {
    place_->box.makeFolder(path());
}

// Destroying place_ destroys the sandbox along with the folder in it.
UpgradeFolder::~UpgradeFolder() = default;

std::unique_ptr<platform::FileSystem> UpgradeFolder::fileSystem() const { return place_->box.fileSystem(); }

void UpgradeFolder::writeFile(std::string_view winPath, std::string_view content) const {
    place_->box.writeFile(winPath, content);
}

std::string UpgradeFolder::readFile(std::string_view winPath) const { return place_->box.readFile(winPath); }

bool UpgradeFolder::exists(std::string_view winPath) const { return place_->box.exists(winPath); }

std::vector<std::string> UpgradeFolder::listing() const { return place_->box.listing(); }

}  // namespace downloadtest
