// The one bounds-checked accessor through which every field read from an
// archive passes: a labelled run of bytes read from the file, read
// little-endian. A failed check raises ZipBytesFault naming the record (the
// label), the offset and the size; the archive's routines turn it into
// their error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace shiftwell::zip {

struct ZipBytesFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ZipBytes {
public:
    ZipBytes(std::vector<std::uint8_t> bytes, std::string label)
        : bytes_(std::move(bytes)), label_(std::move(label)) {}

    std::size_t size() const { return bytes_.size(); }
    const std::string& label() const { return label_; }

    // Raises ZipBytesFault unless [offset, offset + length) lies inside.
    void require(std::size_t offset, std::size_t length) const {
        if (offset > bytes_.size() || length > bytes_.size() - offset) fail(offset, length);
    }

    std::uint16_t u16(std::size_t offset) const { return static_cast<std::uint16_t>(load(offset, 2)); }
    std::uint32_t u32(std::size_t offset) const { return static_cast<std::uint32_t>(load(offset, 4)); }

    std::string_view text(std::size_t offset, std::size_t length) const {
        require(offset, length);
        return {reinterpret_cast<const char*>(bytes_.data()) + offset, length};
    }

private:
    std::uint64_t load(std::size_t offset, std::size_t width) const {
        require(offset, width);
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{bytes_[offset + i]} << (8 * i);
        return value;
    }

    [[noreturn]] void fail(std::size_t offset, std::size_t length) const;

    std::vector<std::uint8_t> bytes_;
    std::string label_;
};

}  // namespace shiftwell::zip
