// The number of names of a file. The C run time on Windows always says 1
// (std::filesystem::hard_link_count there), so Windows asks the file.
#pragma once

#include <cstdint>
#include <filesystem>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace testsupport {

inline std::uintmax_t linkCount(const std::filesystem::path& file) {
#ifdef _WIN32
    const HANDLE h = ::CreateFileW(file.wstring().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = h != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(h, &info);
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    return ok ? info.nNumberOfLinks : 0;
#else
    return std::filesystem::hard_link_count(file);
#endif
}

}  // namespace testsupport
