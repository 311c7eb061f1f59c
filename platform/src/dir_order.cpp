#include "dir_order.h"

#include <algorithm>

namespace platform::detail {

bool isDotEntry(std::string_view name) { return name == "." || name == ".."; }

void sortDirEntries(std::vector<DirEntry>& entries) {
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
        const bool ad = isDotEntry(a.name), bd = isDotEntry(b.name);
        if (ad != bd) return ad;
        if (ad) return a.name.size() < b.name.size();
        const std::string fa = foldCase(a.name), fb = foldCase(b.name);
        return fa != fb ? fa < fb : a.name < b.name;
    });
}

}  // namespace platform::detail
