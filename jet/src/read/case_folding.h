// Unicode full case folding (CaseFolding.txt, statuses C and F): "Ä" and
// "ä" fold alike, "Σ", "σ" and "ς" too, and "ß", "ẞ" and "ss". The same
// table on every build, so names compare alike on Linux and on Windows.
#pragma once

#include <string>
#include <string_view>

namespace jet {

// The folded text; a text that is not valid UTF-8 stays as it is.
std::string caseFolded(std::string_view text);

}  // namespace jet
