/*
 * The Windows reader uses one CreateFileW handle, with FILE_FLAG_SEQUENTIAL_SCAN as the sequential
 * hint. readAt gives each call its own offset in an OVERLAPPED on a synchronous handle, so no file
 * pointer is shared between calls.
 */
#include <windows.h>

#include <algorithm>

#include "shiftwell/deploy/program_file_reader.h"
#include "platform/vb_error.h"

namespace shiftwell {

namespace {

HANDLE handleOf(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

}  // namespace

// Read, write and delete sharing let other handles keep using the file while it is scanned.
ProgramFileReader::ProgramFileReader(const std::filesystem::path& host, std::string name)
    : handle_(reinterpret_cast<std::intptr_t>(
          ::CreateFileW(host.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr))),
      name_(std::move(name)) {
    if (handleOf(handle_) == INVALID_HANDLE_VALUE) platform::throwFromSystemError(::GetLastError(), "GetEdition", name_);
}

ProgramFileReader::~ProgramFileReader() { ::CloseHandle(handleOf(handle_)); }

long long ProgramFileReader::length() {
    LARGE_INTEGER size{};
    // A failing GetFileSizeEx gives the -1 the header names.
    if (!::GetFileSizeEx(handleOf(handle_), &size)) return -1;
    return size.QuadPart;
}

std::size_t ProgramFileReader::readAt(char* into, std::size_t want, std::uint64_t at) {
    std::size_t got = 0;
    while (got < want) {
        OVERLAPPED where{};
        // The 64-bit offset is split: at = 5368709120 gives OffsetHigh 1 and Offset 1073741824.
        const std::uint64_t offset = at + got;
        where.Offset = static_cast<DWORD>(offset & 0xffffffffu);
        where.OffsetHigh = static_cast<DWORD>(offset >> 32);
        // ReadFile takes a DWORD count, so each call asks for at most 2^30 bytes.
        const auto ask = static_cast<DWORD>(std::min<std::size_t>(want - got, 1u << 30));
        DWORD n = 0;
        if (!::ReadFile(handleOf(handle_), into + got, ask, &n, &where)) {
            const DWORD error = ::GetLastError();
            // A synchronous read at or past the end fails with ERROR_HANDLE_EOF, which is taken as
            // the end of the file, not as an error.
            if (error == ERROR_HANDLE_EOF) break;
            platform::throwFromSystemError(error, "GetEdition", name_);
        }
        if (n == 0) break;
        got += n;
    }
    return got;
}

}  // namespace shiftwell
