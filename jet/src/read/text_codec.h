// Text encodings of Jet 4 files, to and from UTF-8: UTF-16LE and its
// compressed form. (Jet 3 texts are in a code page: code_page.h.)
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

// UTF-16 little-endian; a lone surrogate becomes U+FFFD, an odd last byte is
// dropped.
std::string utf16ToUtf8(std::span<const uint8_t> bytes);

// Jet 4 text: compressed when it starts with FF FE (then a 0x00 byte switches
// between one-byte characters and UTF-16 pairs), UTF-16 otherwise.
std::string jet4TextToUtf8(std::span<const uint8_t> bytes, bool mayBeCompressed);

// The same into out (replacing its content, keeping its storage), for
// decoding row after row.
void jet4TextToUtf8(std::span<const uint8_t> bytes, bool mayBeCompressed, std::string& out);

// UTF-8 to UTF-16 little-endian; invalid sequences become U+FFFD.
std::vector<uint8_t> utf8ToUtf16(std::string_view text);

// For writing, where a value is stored exactly or refused: the UTF-16 code
// units of a UTF-8 text into out; false when the text is not valid UTF-8.
bool utf8ToUtf16Units(std::string_view utf8, std::u16string& out);

// Appends the stored bytes of a Jet 4 text: in a compressible column the
// compressed form when every character fits one byte, the text is longer
// than two characters and the stored form takes at most maxCompressedBytes;
// UTF-16LE otherwise. Where the reader takes FF FE as the mark of
// compressed text (markCounts), a text beginning with U+FEFF is written
// compressed with a switch to UTF-16 pairs. False (out unchanged) when the
// text cannot be stored so that it reads back as written: in that form a
// character whose low byte is 0x00 (U+0100, U+4E00...) would read as a
// switch.
bool appendJet4Text(std::u16string_view units, bool compressible, bool markCounts, size_t maxCompressedBytes,
                    std::vector<uint8_t>& out);

// Appends one code point as UTF-8.
void appendUtf8(std::string& out, uint32_t codePoint);

}  // namespace jet
