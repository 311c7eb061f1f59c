/*
 * Decides whether two Windows folder paths name the same place. Each path is first trimmed of
 * blanks and trailing backslashes. The two are then compared as full paths ignoring case, and
 * failing that by the identity of the host entries they resolve to. A platform error counts as not
 * the same.
 */
#include "shiftwell/run/same_place.h"

#include <string>

#include "platform/host_entry.h"
#include "platform/vb_error.h"
#include "platform/win_path.h"

namespace shiftwell {
namespace {

// A drive root keeps its backslash: "C:\" stays as it is, while "C:\Data\\" becomes "C:\Data".
std::string withoutTrailingBackslash(std::string_view path) {
    path = platform::trimBlanks(path);
    while (path.size() > 3 && path.back() == '\\') path.remove_suffix(1);
    return std::string(path);
}

}  // namespace

bool SamePlace(const platform::FileSystem& fs, std::string_view a, std::string_view b) {
    const std::string first = withoutTrailingBackslash(a);
    const std::string second = withoutTrailingBackslash(b);
    // An empty path never matches anything, not even another empty one.
    if (first.empty() || second.empty()) return false;
    try {
        if (platform::equalsNoCase(fs.fullPathText(first), fs.fullPathText(second))) return true;
        // Different spellings of one folder reach this point, so the host entries decide.
        const auto hostA = fs.findHost(first);
        const auto hostB = fs.findHost(second);
        if (!hostA || !hostB) return false;
        const auto entryA = platform::hostEntry(*hostA);
        const auto entryB = platform::hostEntry(*hostB);
        return entryA && entryB && entryA->identity == entryB->identity;
    } catch (const platform::VbError&) {
        return false;
    }
}

}  // namespace shiftwell
