// Drive letters are kept upper case whichever case a caller gives.
#pragma once

namespace platform::detail {

inline char upperDriveLetter(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

}  // namespace platform::detail
