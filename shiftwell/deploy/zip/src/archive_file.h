// The archive file, read at offsets: every run of bytes taken from it is
// checked against the file's size first, here and nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "zip_bytes.h"

namespace shiftwell::zip {

class ArchiveFile {
public:
    // Raises ZipBytesFault when the file cannot be opened or sized.
    explicit ArchiveFile(const std::filesystem::path& path);

    std::uint64_t size() const { return size_; }

    // [offset, offset + length) as a labelled view; raises ZipBytesFault
    // when it lies past the file's end or cannot be read.
    ZipBytes read(std::uint64_t offset, std::size_t length, const std::string& label);
    // The same into a buffer of the caller's.
    void readInto(std::uint64_t offset, char* into, std::size_t length, const std::string& label);

private:
    std::unique_ptr<std::ifstream> in_;
    std::uint64_t size_ = 0;
};

}  // namespace shiftwell::zip
