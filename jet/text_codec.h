// Text encodings of Jet files, to and from UTF-8: code page 1252 (Jet 3),
// UTF-16LE and its compressed form (Jet 4).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

// Code page 1252; the five bytes without a character (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) become U+0081... as Windows maps them.
std::string cp1252ToUtf8(std::span<const uint8_t> bytes);

// UTF-16 little-endian; a lone surrogate becomes U+FFFD, an odd last byte is
// dropped.
std::string utf16ToUtf8(std::span<const uint8_t> bytes);

// Jet 4 text: compressed when it starts with FF FE (then a 0x00 byte switches
// between one-byte characters and UTF-16 pairs), UTF-16 otherwise.
std::string jet4TextToUtf8(std::span<const uint8_t> bytes, bool mayBeCompressed);

// The same into out (replacing its content, keeping its storage), for
// decoding row after row.
void cp1252ToUtf8(std::span<const uint8_t> bytes, std::string& out);
void jet4TextToUtf8(std::span<const uint8_t> bytes, bool mayBeCompressed, std::string& out);

// UTF-8 to UTF-16 little-endian; invalid sequences become U+FFFD.
std::vector<uint8_t> utf8ToUtf16(std::string_view text);

// Appends one code point as UTF-8.
void appendUtf8(std::string& out, uint32_t codePoint);

}  // namespace jet
