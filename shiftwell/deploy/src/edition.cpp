// GetEdition: which edition the new program file is, from the marker in it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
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

namespace {

// Every marker ends in "_Edition": one pass finds where that common tail
// occurs, and only there are the markers compared whole.
constexpr std::string_view kCommonTail = "_Edition";

// Where `tail` occurs in data[from, size): Horspool's skip over a table of
// 256 shifts, the way grep -F searches.
class TailSearcher {
public:
    explicit TailSearcher(std::string tail) : tail_(std::move(tail)) {
        shift_.fill(tail_.size());
        for (std::size_t i = 0; i + 1 < tail_.size(); ++i) {
            shift_[static_cast<unsigned char>(tail_[i])] = tail_.size() - 1 - i;
        }
    }
    const std::string& tail() const { return tail_; }
    // The offset just past the first occurrence at or after `from`, or 0.
    std::size_t endOfNext(const char* data, std::size_t size, std::size_t from) const {
        const std::size_t n = tail_.size();
        const char last = tail_[n - 1];
        for (std::size_t at = from; at + n <= size;) {
            const char c = data[at + n - 1];
            if (c == last && std::memcmp(data + at, tail_.data(), n - 1) == 0) return at + n;
            at += shift_[static_cast<unsigned char>(c)];
        }
        return 0;
    }

private:
    std::string tail_;
    std::array<std::size_t, 256> shift_{};
};

// The lowest code whose marker lies in the window, or nullptr.
const EditionMarker* markerIn(const char* data, std::size_t size, const TailSearcher& tail,
                              const std::vector<std::string>& patterns) {
    const EditionMarker* best = nullptr;
    for (std::size_t from = 0, end; (end = tail.endOfNext(data, size, from)) != 0;
         from = end - tail.tail().size() + 1) {
        for (std::size_t m = 0; m < patterns.size(); ++m) {
            const std::string& p = patterns[m];
            if (end >= p.size() && std::memcmp(data + end - p.size(), p.data(), p.size()) == 0 &&
                (best == nullptr || kEditionMarkers[m].code < best->code)) {
                best = &kEditionMarkers[m];
            }
        }
    }
    return best;
}

}  // namespace

const EditionMarker* scanForEdition(int fd, long long length, const std::string& name) {
    constexpr std::size_t kOverlap = 39;
    std::vector<std::string> patterns;
    for (const EditionMarker& m : kEditionMarkers) patterns.push_back(editionPattern(m.text));
    const TailSearcher tail(editionPattern(kCommonTail));

    const auto total = static_cast<std::size_t>(length);
    const std::size_t chunk = total / 10 == 0 ? total : total / 10;
    // One buffer for every window, left uninitialised: each byte is read
    // into it before it is searched.
    const std::unique_ptr<char[]> buffer(new char[kOverlap + chunk]);
    std::size_t carried = 0;
    for (std::size_t at = 0; at < total;) {
        const std::size_t want = std::min(chunk, total - at);
        std::size_t got = 0;
        while (got < want) {
            const ssize_t n = ::pread(fd, buffer.get() + carried + got, want - got,
                                      static_cast<off_t>(at + got));
            if (n < 0) platform::throwFromErrno(errno, "GetEdition", name);
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        const std::size_t size = carried + got;
        if (const EditionMarker* found = markerIn(buffer.get(), size, tail, patterns)) return found;
        if (got == 0) break;
        at += got;
        const std::size_t keep = std::min(kOverlap, size);
        std::memmove(buffer.get(), buffer.get() + size - keep, keep);
        carried = keep;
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
