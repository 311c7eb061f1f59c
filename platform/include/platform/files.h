// Files as the Windows run time opens them: text files for input, output and
// append with CR LF line ends, binary files, and files of fixed-length records.
// Each object owns its open file and closes it when destroyed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace platform {

class OpenFile {
public:
    OpenFile() = default;
    OpenFile(OpenFile&& other) noexcept;
    OpenFile& operator=(OpenFile&& other) noexcept;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile();

    bool isOpen() const { return file_ != nullptr; }
    void close();  // throws VbError when buffered data cannot be written
    const std::string& name() const { return name_; }  // the Windows path opened

protected:
    OpenFile(std::FILE* file, std::string name) : file_(file), name_(std::move(name)) {}
    std::FILE* file_ = nullptr;
    std::string name_;
};

enum class TextMode { Output, Append };

class TextWriter : public OpenFile {
public:
    TextWriter() = default;
    // Output creates or empties the file; Append keeps its content.
    static TextWriter open(FileSystem& fs, std::string_view path, TextMode mode);
    // Writes the text followed by CR LF; 61 when the disk is full.
    void writeLine(std::string_view text);
    void write(std::string_view text);  // no line end
    void flush();

private:
    using OpenFile::OpenFile;
};

class TextReader : public OpenFile {
public:
    TextReader() = default;
    static TextReader open(const FileSystem& fs, std::string_view path);  // 53 when missing
    // Reads one line without its end (CR LF, LF or CR alone); false at the end.
    bool readLine(std::string& line);
    bool eof();

private:
    using OpenFile::OpenFile;
};

// Whole binary files.
std::vector<std::uint8_t> readBinaryFile(const FileSystem& fs, std::string_view path);
void writeBinaryFile(FileSystem& fs, std::string_view path, const std::uint8_t* data,
                     std::size_t size);  // creates or replaces

// A file of fixed-length records, record 1 at offset 0. Opening creates a
// missing file empty, as random access does.
class RecordFile : public OpenFile {
public:
    RecordFile() = default;
    static RecordFile open(FileSystem& fs, std::string_view path, std::size_t recordLength);
    // An existing file, for reading only (a read-only file opens too; put
    // fails): 53 when it is missing, 76 when its folder is.
    static RecordFile openForReading(FileSystem& fs, std::string_view path, std::size_t recordLength);
    std::size_t recordLength() const { return recordLength_; }
    // Whole records in the file (a short tail does not count).
    std::int64_t recordCount();
    // Record n (from 1); bytes past the end of the file read as zero. 63 for n < 1.
    std::string get(std::int64_t n);
    // Writes record n, padded with zero bytes or cut to the record length.
    void put(std::int64_t n, std::string_view record);

private:
    RecordFile(std::FILE* f, std::string name, std::size_t len)
        : OpenFile(f, std::move(name)), recordLength_(len) {}
    std::size_t recordLength_ = 0;
};

}  // namespace platform
