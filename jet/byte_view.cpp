#include "jet/byte_view.h"

#include <stdexcept>

namespace jet {

void ByteView::fail(size_t offset, size_t length) const {
    throw FormatError(label_.text() + ": offset " + std::to_string(offset) + " + " +
                      std::to_string(length) + " lies past its end (" +
                      std::to_string(bytes_.size()) + " bytes)");
}

namespace {
void checkStore(std::span<uint8_t> out, size_t offset, size_t length) {
    if (offset > out.size() || length > out.size() - offset) {
        throw std::out_of_range("store of " + std::to_string(length) + " bytes at offset " +
                                std::to_string(offset) + " past the end of a " +
                                std::to_string(out.size()) + "-byte buffer");
    }
}
}  // namespace

void storeU16(std::span<uint8_t> out, size_t offset, uint16_t value) {
    checkStore(out, offset, 2);
    out[offset] = static_cast<uint8_t>(value);
    out[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void storeU32(std::span<uint8_t> out, size_t offset, uint32_t value) {
    checkStore(out, offset, 4);
    for (size_t i = 0; i < 4; ++i) {
        out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

}  // namespace jet
