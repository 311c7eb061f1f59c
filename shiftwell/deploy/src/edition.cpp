// GetEdition: which edition the new program file is, from the marker in it.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/vb_error.h"
#include "shiftwell/deploy/program_file_reader.h"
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

// Every marker ends in "_Edition": one pass (a search for its first
// character, then a comparison) finds where that common tail occurs, and only there are the markers compared whole.
constexpr std::string_view kCommonTail = "_Edition";
// The bytes before a chunk that are searched with it: the longest marker.
constexpr std::size_t kOverlap = 39;
// A chunk is read and searched in pieces of this size, small enough to stay
// in the processor's cache between the read and the search.
constexpr std::size_t kPiece = 1 << 20;

struct Patterns {
    std::array<std::string, kEditionMarkers.size()> markers;
    std::string tail;
};

const EditionMarker* lower(const EditionMarker* a, const EditionMarker* b) {
    if (a == nullptr) return b;
    if (b == nullptr) return a;
    return b->code < a->code ? b : a;
}

// The lowest code whose marker lies in data[0, size), or nullptr.
const EditionMarker* markerIn(const char* data, std::size_t size, const Patterns& patterns) {
    const EditionMarker* best = nullptr;
    const std::string_view window(data, size);
    for (std::size_t from = 0;;) {
        const std::size_t hit = window.find(patterns.tail, from);
        if (hit == std::string_view::npos) return best;
        const std::size_t end = hit + patterns.tail.size();
        for (std::size_t m = 0; m < kEditionMarkers.size(); ++m) {
            const std::string& p = patterns.markers[m];
            if (end >= p.size() && std::memcmp(data + end - p.size(), p.data(), p.size()) == 0) {
                best = lower(best, &kEditionMarkers[m]);
            }
        }
        from = hit + 1;
    }
}

}  // namespace

const EditionMarker* scanForEdition(const ReadAt& readAt, long long length) {
    Patterns patterns;
    for (std::size_t m = 0; m < kEditionMarkers.size(); ++m) {
        patterns.markers[m] = editionPattern(kEditionMarkers[m].text);
    }
    patterns.tail = editionPattern(kCommonTail);

    const auto total = static_cast<std::size_t>(length);
    const std::size_t chunk = total / 10 == 0 ? total : total / 10;
    // One buffer for every piece, left uninitialised: each byte is read into
    // it before it is searched. It starts with the bytes carried over from
    // before the piece: within a chunk, so that a marker across two pieces
    // is seen; at a chunk's start, the last bytes of the chunk before it.
    const std::unique_ptr<char[]> buffer(new char[kOverlap + std::min(kPiece, chunk)]);
    std::size_t carried = 0;
    for (std::size_t chunkStart = 0; chunkStart < total; chunkStart += chunk) {
        const std::size_t chunkEnd = std::min(total, chunkStart + chunk);
        const EditionMarker* best = nullptr;
        for (std::size_t at = chunkStart; at < chunkEnd;) {
            const std::size_t got =
                readAt(buffer.get() + carried, std::min(kPiece, chunkEnd - at), at);
            const std::size_t size = carried + got;
            best = lower(best, markerIn(buffer.get(), size, patterns));
            if (got == 0) return best;  // the file shrank while it was read
            at += got;
            const std::size_t keep = std::min(kOverlap, size);
            std::memmove(buffer.get(), buffer.get() + size - keep, keep);
            carried = keep;
        }
        if (best != nullptr) return best;
    }
    return nullptr;
}

int Deployment::GetEdition() {
    if (program_) return editionOf(program_->bytes);
    const std::string exe = context_.m_AppPath + "quorvanta.exe";
    if (!context_.fileExist(exe)) {
        context_.MsgBox("Did not find quorvanta.exe Error = 0");
        return kEditionNoProgram;
    }
    const auto host = context_.fs().findHost(exe);
    if (!host) throw platform::VbError(platform::vberr::kFileNotFound, "GetEdition: " + exe);
    ProgramFileReader program(*host, exe);
    const long long length = program.length();
    const EditionMarker* found = nullptr;
    if (length > 0) {
        found = scanForEdition(
            [&](char* into, std::size_t want, std::uint64_t at) { return program.readAt(into, want, at); }, length);
    }
    return editionFound(found);
}

// The verified file's own bytes: the help file matches the program deployed.
int Deployment::editionOf(const std::vector<std::uint8_t>& program) {
    const EditionMarker* found = nullptr;
    if (!program.empty()) {
        found = scanForEdition(
            [&](char* into, std::size_t want, std::uint64_t at) {
                const std::size_t from = static_cast<std::size_t>(std::min<std::uint64_t>(at, program.size()));
                const std::size_t got = std::min(want, program.size() - from);
                std::memcpy(into, program.data() + from, got);
                return got;
            },
            static_cast<long long>(program.size()));
    }
    return editionFound(found);
}

int Deployment::editionFound(const EditionMarker* found) {
    if (found == nullptr) return kEditionUnknown;
    reportLine(std::string("Found: ") + found->text);
    return found->code;
}

}  // namespace shiftwell
