// The test an input path must pass before the yield file is read.
//
// In this order: a path that begins with ".." is taken relative to the
// program's own folder (".." stands for that folder: "..\Rates\Mm0.txt" of a
// program in C:\Data is C:\Data\Rates\Mm0.txt); a path holding a separator
// ("\" or "/") directly followed by a dot is refused, even when it names a
// file; and the path must name an existing file that is neither a folder nor
// hidden nor a system file. Any failure of that last test counts as a
// missing file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace accruon {

struct InputPathCheck {
    bool accepted = false;
    std::string path;                // the input path as the check left it
    std::filesystem::path hostFile;  // where the accepted file lies
};

InputPathCheck CheckInputPath(const platform::FileSystem& fs, std::string_view programFolder,
                              std::string_view inputPath);

}  // namespace accruon
