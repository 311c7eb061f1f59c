#include "platform/wildcard.h"

#include <string>

#include "platform/win_path.h"

namespace platform {

namespace {

// Classic '*' / '?' matching over case-folded texts, iterative with one
// backtrack point, so no pattern can make it slow.
bool globMatch(std::string_view p, std::string_view n) {
    std::size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ni;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

}  // namespace

bool hasWildcards(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    const std::string p = foldCase(pattern);
    const std::string n = foldCase(name);
    if (p == "*.*" || p == "*") return true;
    if (globMatch(p, n)) return true;
    // "name.*" also matches "name" without an extension.
    if (p.size() >= 2 && p.compare(p.size() - 2, 2, ".*") == 0 &&
        globMatch(std::string_view(p).substr(0, p.size() - 2), n)) {
        return true;
    }
    // A trailing dot asks for names without an extension: "*." matches "README".
    if (!p.empty() && p.back() == '.' && n.find('.') == std::string::npos &&
        globMatch(std::string_view(p).substr(0, p.size() - 1), n)) {
        return true;
    }
    return false;
}

}  // namespace platform
