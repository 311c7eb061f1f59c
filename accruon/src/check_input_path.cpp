#include "accruon/check_input_path.h"

#include <exception>

#include "platform/attributes.h"
#include "platform/win_path.h"

namespace accruon {

namespace {

std::string relativeToProgramFolder(std::string_view programFolder, std::string_view path) {
    std::string_view rest = path.substr(2);
    if (!rest.empty() && platform::isSeparator(rest.front())) rest.remove_prefix(1);
    std::string joined(programFolder);
    if (joined.empty() || !platform::isSeparator(joined.back())) joined += '\\';
    joined += rest;
    return joined;
}

bool hasSeparatorBeforeDot(std::string_view path) {
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        if (platform::isSeparator(path[i]) && path[i + 1] == '.') return true;
    }
    return false;
}

constexpr int kRefusedAttributes = platform::attr::kDirectory | platform::attr::kHidden |
                                   platform::attr::kSystem | platform::attr::kVolume;

}  // namespace

InputPathCheck CheckInputPath(const platform::FileSystem& fs, std::string_view programFolder,
                              std::string_view inputPath) {
    InputPathCheck check;
    check.path = inputPath.starts_with("..") ? relativeToProgramFolder(programFolder, inputPath)
                                             : std::string(inputPath);
    if (hasSeparatorBeforeDot(check.path)) return check;
    try {
        if ((fs.getAttr(check.path) & kRefusedAttributes) != 0) return check;
        const auto host = fs.findHost(check.path);
        if (!host) return check;
        check.hostFile = *host;
        check.accepted = true;
    } catch (const std::exception&) {
        // a malformed path, a drive that is not ready, ...: no such file
    }
    return check;
}

}  // namespace accruon
