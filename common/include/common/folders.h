// Folder names the suite's programs share: the Windows special folders and
// the last component of a folder path.
#pragma once

#include <string>
#include <string_view>

#include "platform/special_folders.h"

namespace common {

// The folder lookup keeps to the shell's buffer: a path that does not fit
// counts as a failed lookup. Shiftwell's buffer holds 255 characters,
// Dirscout's and Tallyscript's 260.
inline constexpr std::size_t kSpecialFolderBuffer = 255;
inline constexpr std::size_t kLongSpecialFolderBuffer = 260;

// The special folder with the given CSIDL number (platform::csidl: 38 Program
// Files, 5 documents, 37 system), without a trailing backslash; an empty text
// when the lookup fails (unknown number, folder not set, or too long).
std::string GetSpecialFolder(const platform::SpecialFolders& folders, int csidl,
                             std::size_t bufferSize = kSpecialFolderBuffer);

// The last component of a folder path:
//   D:\Trading\Quorvanta\           -> Quorvanta
//   C:\Program Files\Quorvanta-01-X -> Quorvanta-01-X
//   C:\  and  Quorvanta (no "\")    -> empty text
// Trailing blanks and one trailing "\" are dropped first. An empty path
// stands for the program's own folder, taken as it is.
std::string GetExeName(std::string_view path, std::string_view programFolder);

}  // namespace common
