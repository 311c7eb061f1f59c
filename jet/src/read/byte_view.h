// The one bounds-checked accessor through which every offset and length
// read from a file passes. A failed check raises FormatError naming the
// structure (the view's label), the offset and the size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "jet/error.h"
#include "read/view_label.h"

namespace jet {

// Raises the FormatError of a check that failed: "LABEL: offset O + L lies
// past its end (S bytes)". Shared by ByteView and MutableByteView.
[[noreturn]] void failOutsideView(const ViewLabel& label, size_t offset, size_t length, size_t size);

class ByteView {
public:
    ByteView() = default;
    ByteView(std::span<const uint8_t> bytes, ViewLabel label)
        : bytes_(bytes), label_(std::move(label)) {}

    size_t size() const { return bytes_.size(); }
    std::string label() const { return label_.text(); }
    const ViewLabel& viewLabel() const { return label_; }
    std::span<const uint8_t> all() const { return bytes_; }

    // Raises FormatError unless [offset, offset + length) lies inside the view.
    void require(size_t offset, size_t length) const {
        if (offset > bytes_.size() || length > bytes_.size() - offset) {
            fail(offset, length);
        }
    }

    uint8_t u8(size_t offset) const {
        require(offset, 1);
        return bytes_[offset];
    }
    uint16_t u16(size_t offset) const { return load<uint16_t>(offset); }
    uint32_t u32(size_t offset) const { return load<uint32_t>(offset); }
    int16_t i16(size_t offset) const { return static_cast<int16_t>(u16(offset)); }
    int32_t i32(size_t offset) const { return static_cast<int32_t>(u32(offset)); }
    int64_t i64(size_t offset) const { return static_cast<int64_t>(load<uint64_t>(offset)); }
    float f32(size_t offset) const {
        uint32_t bits = u32(offset);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    double f64(size_t offset) const {
        uint64_t bits = load<uint64_t>(offset);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    std::span<const uint8_t> bytes(size_t offset, size_t length) const {
        require(offset, length);
        return bytes_.subspan(offset, length);
    }

    // A view of [offset, offset + length) under its own label.
    ByteView sub(size_t offset, size_t length, ViewLabel label) const {
        return ByteView(bytes(offset, length), std::move(label));
    }

private:
    template <typename T>
    T load(size_t offset) const {
        require(offset, sizeof(T));
        T value = 0;
        for (size_t i = 0; i < sizeof(T); ++i) {
            value |= static_cast<T>(T{bytes_[offset + i]} << (8 * i));
        }
        return value;
    }

    [[noreturn]] void fail(size_t offset, size_t length) const {
        failOutsideView(label_, offset, length, bytes_.size());
    }

    std::span<const uint8_t> bytes_;
    ViewLabel label_;
};

}  // namespace jet
