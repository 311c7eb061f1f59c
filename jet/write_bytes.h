// Little-endian stores into page buffers for the code that writes pages.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

namespace jet::wr {

inline void put8(std::span<uint8_t> out, size_t at, uint8_t v) { out[at] = v; }

inline void put16(std::span<uint8_t> out, size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline void put32(std::span<uint8_t> out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

inline void put64(std::span<uint8_t> out, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

inline void putF64(std::span<uint8_t> out, size_t at, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    put64(out, at, bits);
}

inline void putF32(std::span<uint8_t> out, size_t at, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    put32(out, at, bits);
}

inline uint16_t get16(std::span<const uint8_t> in, size_t at) {
    return static_cast<uint16_t>(in[at] | (in[at + 1] << 8));
}

inline uint32_t get32(std::span<const uint8_t> in, size_t at) {
    return uint32_t{in[at]} | (uint32_t{in[at + 1]} << 8) | (uint32_t{in[at + 2]} << 16) |
           (uint32_t{in[at + 3]} << 24);
}

// Row pointers (usage maps, long values): page number and slot in one word.
inline uint32_t rowPointer(uint32_t page, uint32_t slot) { return (page << 8) | (slot & 0xFF); }
inline uint32_t pointerPage(uint32_t pointer) { return pointer >> 8; }
inline uint16_t pointerSlot(uint32_t pointer) { return static_cast<uint16_t>(pointer & 0xFF); }

}  // namespace jet::wr
