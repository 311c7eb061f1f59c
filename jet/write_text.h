// Text as Jet 4 stores it: UTF-16LE, or, in columns marked for unicode
// compression, the compressed form (FF FE, then one byte per character)
// when every character fits in one byte and that is shorter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jet::wr {

// UTF-16 code units of a UTF-8 text; nothing when the text is not UTF-8.
bool utf8ToUtf16(std::string_view utf8, std::u16string& out);

// The stored bytes of a text.
std::vector<uint8_t> encodeText(const std::u16string& text, bool compressible);
// The same appended to out.
void appendEncodedText(const std::u16string& text, bool compressible, std::vector<uint8_t>& out);

// Encodes a name of the table definition or catalog (plain UTF-16LE).
std::vector<uint8_t> encodeName(std::string_view utf8);

}  // namespace jet::wr
