/*
 * Reads the archive through one binary ifstream whose size is taken once, at construction. read
 * copies a run into a labelled ZipBytes by way of readInto, which checks the run against that size
 * before it seeks.
 */
#include "archive_file.h"

#include <system_error>
#include <vector>

namespace shiftwell::zip {

ArchiveFile::ArchiveFile(const std::filesystem::path& path)
    : in_(std::make_unique<std::ifstream>(path, std::ios::binary)) {
    if (!*in_) throw ZipBytesFault("the file cannot be opened");
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) throw ZipBytesFault("the file's size cannot be read");
    size_ = size;
}

ZipBytes ArchiveFile::read(std::uint64_t offset, std::size_t length, const std::string& label) {
    std::vector<std::uint8_t> bytes(length);
    readInto(offset, reinterpret_cast<char*>(bytes.data()), length, label);
    return ZipBytes(std::move(bytes), label);
}

void ArchiveFile::readInto(std::uint64_t offset, char* into, std::size_t length, const std::string& label) {
    // Written so that no sum can overflow: with size 100, offset 90 and length 20, 20 > 100 - 90
    // refuses, where offset + length could wrap for huge values.
    if (offset > size_ || length > size_ - offset) {
        throw ZipBytesFault(label + ": offset " + std::to_string(offset) + " + " + std::to_string(length) +
                            " lies past the archive's end (" + std::to_string(size_) + " bytes)");
    }
    // Clears a failbit left by an earlier failed read, which would otherwise make seekg and read
    // do nothing.
    in_->clear();
    in_->seekg(static_cast<std::streamoff>(offset));
    in_->read(into, static_cast<std::streamsize>(length));
    // A file shorter than its recorded size yields fewer bytes than asked for, and gcount catches
    // that.
    if (!*in_ || static_cast<std::size_t>(in_->gcount()) != length) {
        throw ZipBytesFault(label + ": " + std::to_string(length) + " bytes at offset " + std::to_string(offset) +
                            " cannot be read");
    }
}

}  // namespace shiftwell::zip
