// GetEdition: which edition the new program file is, from the marker in it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <vector>

#include "platform/vb_error.h"
#include "shiftwell/deploy/deployment.h"
#include "shiftwell/deploy/edition_scan.h"

namespace shiftwell {

std::string editionPattern(std::string_view marker) {
    std::string out;
    for (std::size_t i = 0; i < marker.size(); ++i) {
        out += marker[i];
        if (i + 1 < marker.size()) out += '\0';
    }
    return out;
}

const EditionMarker* scanForEdition(int fd, long long length, const std::string& name) {
    constexpr std::size_t kOverlap = 39;
    struct Searcher {
        const EditionMarker* marker;
        std::string pattern;
    };
    std::vector<Searcher> searchers;
    for (const EditionMarker& m : kEditionMarkers) searchers.push_back({&m, editionPattern(m.text)});

    const auto total = static_cast<std::size_t>(length);
    const std::size_t chunk = total / 10 == 0 ? total : total / 10;
    std::vector<char> window;
    window.reserve(kOverlap + chunk);
    std::size_t carried = 0;
    for (std::size_t at = 0; at < total;) {
        const std::size_t want = std::min(chunk, total - at);
        window.resize(carried + want);
        std::size_t got = 0;
        while (got < want) {
            const ssize_t n = ::pread(fd, window.data() + carried + got, want - got,
                                      static_cast<off_t>(at + got));
            if (n < 0) platform::throwFromErrno(errno, "GetEdition", name);
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        window.resize(carried + got);
        for (const Searcher& s : searchers) {
            const auto hit = std::search(window.begin(), window.end(),
                                         std::boyer_moore_horspool_searcher(s.pattern.begin(), s.pattern.end()));
            if (hit != window.end()) return s.marker;
        }
        if (got == 0) break;
        at += got;
        carried = std::min(kOverlap, window.size());
        std::copy(window.end() - static_cast<std::ptrdiff_t>(carried), window.end(), window.begin());
    }
    return nullptr;
}

int Deployment::GetEdition() {
    const std::string exe = context_.m_AppPath + "quorvanta.exe";
    if (!context_.fileExist(exe)) {
        context_.MsgBox("Did not find quorvanta.exe Error = 0");
        return kEditionNoProgram;
    }
    const auto host = context_.fs().findHost(exe);
    if (!host) throw platform::VbError(platform::vberr::kFileNotFound, "GetEdition: " + exe);
    const int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) platform::throwFromErrno(errno, "GetEdition", exe);
    const off_t length = ::lseek(fd, 0, SEEK_END);
    const EditionMarker* found = nullptr;
    try {
        if (length > 0) found = scanForEdition(fd, length, exe);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    if (found == nullptr) return kEditionUnknown;
    reportLine(std::string("Found: ") + found->text);
    return found->code;
}

}  // namespace shiftwell
