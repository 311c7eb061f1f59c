// Base64 as keys and signatures are written (RFC 4648, with padding).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shiftwell::download {

std::string base64Encode(const std::vector<std::uint8_t>& bytes);

// Nothing when the text (blanks and line breaks around it ignored) is not
// well-formed base64.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

}  // namespace shiftwell::download
