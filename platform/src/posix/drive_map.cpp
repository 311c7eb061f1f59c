/*
 * Maps drive letters to host folders and turns host paths back into drive-relative Windows paths.
 * Roots are stored after canonicalPrefix resolves their links, and toWindows canonicalizes the
 * host path the same way before comparing, so a path reached through a link still matches its
 * drive. addWinePrefix fills the map from the "c:"-style entries of a prefix's dosdevices folder,
 * each through add, where the first root given for a letter is kept.
 */
#include "platform/drive_map.h"

#include "drive_letter.h"
#include "drive_not_ready.h"

#include <system_error>

namespace platform {

const std::string_view detail::kDriveNotReady = "the drive's folder is missing";

namespace fs = std::filesystem;

namespace {

// Resolves links of the longest existing part of `p`, keeping the rest as it is.
fs::path canonicalPrefix(const fs::path& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    // With no absolute form to be had, the path is only normalized lexically.
    if (ec) return p.lexically_normal();
    fs::path existing = abs;
    fs::path tail;
    while (!existing.empty()) {
        // Canonicalizes the longest prefix that exists and carries the missing tail over: for
        // /a/b/new/x with only /a/b present, the result is canonical(/a/b)/new/x.
        fs::path c = fs::canonical(existing, ec);
        if (!ec) return (tail.empty() ? c : c / tail).lexically_normal();
        tail = tail.empty() ? existing.filename() : existing.filename() / tail;
        // Stops at the root, so a path with no existing part comes back absolute but with its
        // links unresolved.
        if (existing == existing.root_path()) break;
        existing = existing.parent_path();
    }
    return abs.lexically_normal();
}

bool isPrefixOf(const fs::path& root, const fs::path& p, std::size_t& depth) {
    auto r = root.begin(), q = p.begin();
    for (; r != root.end(); ++r, ++q) {
        if (r->empty()) continue;  // trailing separator of a root like "/"
        if (q == p.end() || *r != *q) return false;
    }
    // Depth counts every part of the root, empty trailing part included, and serves only to rank
    // matching roots against each other in toWindows.
    depth = static_cast<std::size_t>(std::distance(root.begin(), root.end()));
    return true;
}

}  // namespace

void DriveMap::add(char letter, const fs::path& hostRoot) {
    letter = detail::upperDriveLetter(letter);
    // Letters outside A-Z are dropped and a letter already mapped keeps its first root, so earlier
    // add calls take precedence.
    if (letter < 'A' || letter > 'Z' || roots_.count(letter)) return;
    roots_[letter] = canonicalPrefix(hostRoot);
}

bool DriveMap::addWinePrefix(const fs::path& prefix) {
    std::error_code ec;
    const fs::path devices = prefix / "dosdevices";
    if (!fs::is_directory(devices, ec)) return false;
    for (const auto& entry : fs::directory_iterator(devices, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != 2 || name[1] != ':') continue;  // "c:" only, not "c::" devices
        const char letter = detail::upperDriveLetter(name[0]);
        if (letter < 'A' || letter > 'Z') continue;
        fs::path target = entry.path();
        std::error_code linkEc;
        if (fs::is_symlink(target, linkEc)) {
            fs::path link = fs::read_symlink(target, linkEc);
            if (linkEc) continue;
            // A relative link target is read against the dosdevices folder, where the link itself
            // lives.
            target = link.is_absolute() ? link : devices / link;
        }
        add(letter, target);
    }
    return true;
}

std::optional<WinPath> DriveMap::toWindows(const fs::path& hostPath) const {
    const fs::path p = canonicalPrefix(hostPath);
    char best = 0;
    std::size_t bestDepth = 0;
    for (const auto& [letter, root] : roots_) {
        std::size_t depth = 0;
        // The deepest matching root wins: with C: at / and D: at /home/u, /home/u/x maps to D:\x.
        // On equal depth the first letter met in roots_ stays.
        if (isPrefixOf(root, p, depth) && (best == 0 || depth > bestDepth)) {
            best = letter;
            bestDepth = depth;
        }
    }
    if (!best) return std::nullopt;
    WinPath out{best, {}};
    const fs::path rel = p.lexically_relative(roots_.at(best));
    for (const auto& part : rel) {
        const std::string s = part.string();
        // Skips the empty and "." parts lexically_relative gives for the root itself, so the root
        // maps to a drive with no components.
        if (s.empty() || s == ".") continue;
        out.components.push_back(s);
    }
    return out;
}

}  // namespace platform
