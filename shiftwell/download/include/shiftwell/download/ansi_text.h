// A server's reply read as text: each byte a character of the Windows ANSI
// code page (1252), given back as UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shiftwell::download {

std::string ansiText(const std::vector<std::uint8_t>& bytes);

}  // namespace shiftwell::download
