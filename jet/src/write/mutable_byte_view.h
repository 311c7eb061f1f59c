// The writing side's counterpart of ByteView: every offset and length of a
// store, a fill or a move is checked against the view, and a failed check
// raises the same FormatError with the same label ("page 40: offset 4094 +
// 4 lies past its end (4096 bytes)"). Reads go through view().
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "read/byte_view.h"

namespace jet {

class MutableByteView {
public:
    MutableByteView() = default;
    MutableByteView(std::span<uint8_t> bytes, ViewLabel label)
        : bytes_(bytes), label_(std::move(label)) {}

    size_t size() const { return bytes_.size(); }
    const ViewLabel& viewLabel() const { return label_; }
    // The same bytes for reading, under the same label.
    ByteView view() const { return ByteView(bytes_, label_); }

    void require(size_t offset, size_t length) const {
        if (offset > bytes_.size() || length > bytes_.size() - offset) {
            failOutsideView(label_, offset, length, bytes_.size());
        }
    }

    void setU8(size_t offset, uint8_t value) {
        require(offset, 1);
        bytes_[offset] = value;
    }
    void setU16(size_t offset, uint16_t value) { store(offset, value); }
    void setU32(size_t offset, uint32_t value) { store(offset, value); }
    void setU64(size_t offset, uint64_t value) { store(offset, value); }
    void setF32(size_t offset, float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        store(offset, bits);
    }
    void setF64(size_t offset, double value) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        store(offset, bits);
    }

    // Copies bytes in at offset.
    void write(size_t offset, std::span<const uint8_t> bytes) {
        require(offset, bytes.size());
        if (!bytes.empty()) std::memmove(bytes_.data() + offset, bytes.data(), bytes.size());
    }
    void fill(size_t offset, size_t length, uint8_t value) {
        require(offset, length);
        if (length > 0) std::memset(bytes_.data() + offset, value, length);
    }
    // Moves length bytes from one offset to another (the ranges may overlap).
    void move(size_t to, size_t from, size_t length) {
        require(from, length);
        require(to, length);
        if (length > 0) std::memmove(bytes_.data() + to, bytes_.data() + from, length);
    }

    // A view of [offset, offset + length) under its own label.
    MutableByteView sub(size_t offset, size_t length, ViewLabel label) const {
        require(offset, length);
        return MutableByteView(bytes_.subspan(offset, length), std::move(label));
    }

private:
    template <typename T>
    void store(size_t offset, T value) {
        require(offset, sizeof(T));
        for (size_t i = 0; i < sizeof(T); ++i) bytes_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }

    std::span<uint8_t> bytes_;
    ViewLabel label_;
};

}  // namespace jet
