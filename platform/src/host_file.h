// The few steps of opening and sizing a file that differ between the
// systems; the run time's file routines (files.cpp) are built on them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "platform/win_path.h"

namespace platform::detail {

enum class Access { Read, Write };

// Opens the host file with an fopen() mode ("rb", "wb", "ab", "r+b", "w+b").
// A folder fails with 75; a write to a read-only file with 75; a write to a
// file that has other names first gives this name a content of its own.
// Other failures carry the system's error as the run time's number.
std::FILE* openHostFile(const std::filesystem::path& host, const char* mode, Access access,
                        std::string_view routine, const WinPath& path);

// Whether the host entry exists (file or folder).
bool hostEntryExists(const std::filesystem::path& host);

// The size of an open file in bytes, or -1 with errno set.
std::int64_t openFileSize(std::FILE* file);

// Moves to a byte offset that may lie beyond 2 GiB; 0 or -1 with errno set.
int seekTo(std::FILE* file, std::int64_t offset);

}  // namespace platform::detail
