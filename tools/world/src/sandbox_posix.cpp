// Over Linux the sandbox is a Wine-style machine: a prefix whose dosdevices
// links name the drive folders, DOS attributes in the user.DOSATTRIB xattr.
#include <sys/xattr.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#include "sandbox_host.h"
#include "world/sandbox.h"

namespace world {

namespace fs = std::filesystem;

namespace detail {

fs::path makeTempRoot(std::string_view tag) {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/qv-" + std::string(tag) + "-XXXXXX";
    if (!::mkdtemp(templ.data())) throw std::runtime_error("Sandbox: cannot make a folder from " + templ);
    return templ;
}

void linkDrives(const Sandbox& box, const std::vector<char>& drives) {
    fs::create_directories(box.prefix() / "dosdevices");
    for (char d : drives) {
        const char letter = (d >= 'A' && d <= 'Z') ? char(d - 'A' + 'a') : d;
        const fs::path link = box.prefix() / "dosdevices" / (std::string(1, letter) + ":");
        std::error_code ec;
        if (!fs::is_symlink(link, ec)) {
            fs::create_directory_symlink(fs::path("../..") / box.driveFolder(d).filename(), link);
        }
    }
}

void setDosBits(const fs::path& host, int bits) {
    const std::string value = "0x" + std::to_string(bits);  // bits below 10 read the same in hex
    if (::setxattr(host.c_str(), "user.DOSATTRIB", value.data(), value.size(), 0) != 0) {
        throw std::runtime_error("Sandbox: cannot store DOS attributes on " + host.string());
    }
}

}  // namespace detail

platform::PlatformOptions Sandbox::options() const {
    platform::PlatformOptions o;
    o.prefix = prefix();
    return o;
}

std::vector<std::string> Sandbox::optionArgs() const { return {"--prefix", prefix().string()}; }

std::unique_ptr<platform::FileSystem> Sandbox::fileSystem() const {
    platform::DriveMap map;
    map.addWinePrefix(prefix());
    auto fsys = std::make_unique<platform::FileSystem>(std::move(map));
    fsys->setCurrentDirectory("C:\\");
    return fsys;
}

}  // namespace world
