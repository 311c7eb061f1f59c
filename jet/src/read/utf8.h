// UTF-8, strictly: overlong forms, surrogates and code points past U+10FFFF
// are not UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace jet::utf8 {

// The length of the sequence that begins at text[at], its code point in
// codePoint; 0 when no valid sequence begins there.
std::size_t decode(std::string_view text, std::size_t at, char32_t& codePoint);

// Appends the code point (at most U+10FFFF, no surrogate).
void append(std::string& out, char32_t codePoint);

}  // namespace jet::utf8
