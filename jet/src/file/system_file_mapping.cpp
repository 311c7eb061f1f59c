// The parts of SystemFile::Mapping both systems share; mapping, releasing
// and flushing are in system_file_posix.cpp and system_file_win32.cpp.
#include <algorithm>
#include <cstring>

#include "file/system_file.h"

namespace jet {

SystemFile::Mapping::~Mapping() { release(); }

SystemFile::Mapping::Mapping(Mapping&& other) noexcept { *this = std::move(other); }

SystemFile::Mapping& SystemFile::Mapping::operator=(Mapping&& other) noexcept {
    if (this != &other) {
        // This object's old view is released before it takes the other's. The swap leaves the
        // other empty, so its destructor releases nothing.
        release();
        std::swap(address_, other.address_);
        std::swap(size_, other.size_);
#ifdef _WIN32
        std::swap(section_, other.section_);
#endif
    }
    return *this;
}

bool SystemFile::Mapping::store(size_t offset, std::span<const std::span<const uint8_t>> pieces,
                                std::string& reason) {
    size_t total = 0;
    for (std::span<const uint8_t> piece : pieces) total += piece.size();
    // The check is written as total > size_ - offset so that offset + total cannot overflow.
    // Storing nothing at offset size_ is allowed.
    if (offset > size_ || total > size_ - offset) {
        reason = "stored past the end of the mapping";
        return false;
    }
    // Stored as the system writes: a short store (the fault hook's) leaves
    // the rest to the next one.
    size_t piece = 0;
    size_t within = 0;
    while (total > 0) {
        const Fault fault = faultAt(Operation::Write);
        if (fault == Fault::Fail) {
            reason = kFaultReason;
            return false;
        }
        // The hook is asked once per round. A short store copies half of what remains, at least
        // one byte, so the loop always ends: 10 bytes under repeated short stores go as 5, 2, 1,
        // 1, 1.
        size_t budget = fault == Fault::ShortWrite ? std::max<size_t>(1, total / 2) : total;
        total -= budget;
        while (budget > 0) {
            const size_t take = std::min(budget, pieces[piece].size() - within);
            std::memcpy(address_ + offset, pieces[piece].data() + within, take);
            offset += take;
            budget -= take;
            within += take;
            if (within == pieces[piece].size()) {
                ++piece;
                within = 0;
            }
        }
        // Steps past empty pieces, so the next round starts at a piece with bytes left.
        while (piece < pieces.size() && within == pieces[piece].size()) {
            ++piece;
            within = 0;
        }
    }
    return true;
}

}  // namespace jet
