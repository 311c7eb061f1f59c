// The new program file opened for reading at offsets, for the scan for its
// edition marker: the system's own calls, read sequentially (the system is
// told so, where it can be).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace shiftwell {

class ProgramFileReader {
public:
    // Throws platform::VbError (routine GetEdition, the Windows name) when
    // the file cannot be opened.
    ProgramFileReader(const std::filesystem::path& host, std::string name);
    ~ProgramFileReader();
    ProgramFileReader(const ProgramFileReader&) = delete;
    ProgramFileReader& operator=(const ProgramFileReader&) = delete;

    // The file's length in bytes; -1 when the system cannot tell it.
    long long length();
    // Reads up to `want` bytes at `at`; fewer only at the end of the file.
    // Throws platform::VbError on a read error.
    std::size_t readAt(char* into, std::size_t want, std::uint64_t at);

private:
    std::intptr_t handle_;  // a file descriptor, or a Windows HANDLE
    std::string name_;
};

}  // namespace shiftwell
