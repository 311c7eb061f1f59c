#include "world/sandbox.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>
#include <stdexcept>

#include "platform/host_path_text.h"
#include "platform/win_path.h"
#include "sandbox_host.h"

namespace world {

namespace fs = std::filesystem;

namespace {
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
}  // namespace

Sandbox::Sandbox(fs::path root, bool removeOnExit, std::vector<char> drives)
    : root_(std::move(root)), removeOnExit_(removeOnExit), drives_(std::move(drives)) {
    for (char d : drives_) fs::create_directories(driveFolder(d));
    detail::linkDrives(*this, drives_);
}

Sandbox Sandbox::create(std::string_view tag, std::vector<char> drives) {
    return Sandbox(detail::makeTempRoot(tag), true, std::move(drives));
}

Sandbox Sandbox::at(const fs::path& root, std::vector<char> drives) {
    fs::create_directories(root);
    return Sandbox(fs::canonical(root), false, std::move(drives));
}

Sandbox::Sandbox(Sandbox&& other) noexcept
    : root_(std::move(other.root_)), removeOnExit_(other.removeOnExit_), drives_(std::move(other.drives_)) {
    other.removeOnExit_ = false;
}

Sandbox& Sandbox::operator=(Sandbox&& other) noexcept {
    std::swap(root_, other.root_);
    std::swap(removeOnExit_, other.removeOnExit_);
    std::swap(drives_, other.drives_);
    return *this;
}

Sandbox::~Sandbox() {
    if (!removeOnExit_ || root_.empty()) return;
    std::error_code ec;
    // Read-only folders would stop the removal: make everything writable first.
    for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root_, ec);
}

fs::path Sandbox::driveFolder(char drive) const { return root_ / ("drive_" + std::string(1, lower(drive))); }

fs::path Sandbox::host(std::string_view winPath) const {
    auto wp = platform::parseAbsoluteWinPath(winPath);
    if (!wp) throw std::invalid_argument("Sandbox: not an absolute Windows path: " + std::string(winPath));
    // Like Windows, an existing entry is found in any letter case; the rest
    // of the path keeps the case as written.
    fs::path p = driveFolder(wp->drive);
    for (const auto& c : wp->components) {
        std::error_code ec;
        fs::path next = p / platform::hostPath(c);
        if (!fs::exists(next, ec) && fs::is_directory(p, ec)) {
            for (const auto& e : fs::directory_iterator(p, ec)) {
                if (platform::equalsNoCase(platform::hostText(e.path().filename()), c)) {
                    next = e.path();
                    break;
                }
            }
        }
        p = std::move(next);
    }
    return p;
}

void Sandbox::makeFolder(std::string_view winPath) const { fs::create_directories(host(winPath)); }

void Sandbox::writeFile(std::string_view winPath, std::string_view content) const {
    const fs::path p = host(winPath);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("Sandbox: cannot write " + platform::hostText(p));
}

std::string Sandbox::readFile(std::string_view winPath) const {
    std::ifstream in(host(winPath), std::ios::binary);
    if (!in) throw std::runtime_error("Sandbox: cannot read " + std::string(winPath));
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Sandbox::exists(std::string_view winPath) const {
    std::error_code ec;
    return fs::exists(host(winPath), ec);
}

void Sandbox::setHidden(std::string_view winPath) const { detail::setDosBits(host(winPath), 2); }
void Sandbox::setSystem(std::string_view winPath) const { detail::setDosBits(host(winPath), 4); }

void Sandbox::copyHostFolder(const fs::path& from, std::string_view winPath) const {
    const fs::path to = host(winPath);
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::vector<std::string> Sandbox::listing() const {
    std::vector<std::string> out;
    for (char d : drives_) {
        const fs::path base = driveFolder(d);
        for (const auto& e : fs::recursive_directory_iterator(base)) {
            std::string rel = platform::hostText(e.path().lexically_relative(base));
            std::replace(rel.begin(), rel.end(), '/', '\\');
            out.push_back(std::string(1, d) + ":\\" + rel + (e.is_directory() ? "\\" : ""));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace world
