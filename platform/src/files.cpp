/*
 * Wraps host files for the run time's text, binary and record routines, over FileSystem's path
 * lookup and the open helpers of host_file.h. Each object owns one std::FILE* and keeps its path's
 * Windows text for error messages; a move hands the handle over and nulls the source. Writers and
 * record files find their name with hostForCreate, so a missing folder fails before any open. Each
 * text writer open, and a record open that creates the file, then calls clearCache.
 */
#include "platform/files.h"

#include <cerrno>

#include "platform/vb_error.h"
#include "host_file.h"

namespace platform {

using detail::Access;

OpenFile::OpenFile(OpenFile&& other) noexcept : file_(other.file_), name_(std::move(other.name_)) {
    other.file_ = nullptr;
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
    if (this != &other) {
        // The handle held before is closed first, and its result is not checked.
        if (file_) std::fclose(file_);
        file_ = other.file_;
        name_ = std::move(other.name_);
        other.file_ = nullptr;
    }
    return *this;
}

OpenFile::~OpenFile() {
    if (file_) std::fclose(file_);
}

// file_ is cleared before fclose, so a failed close still leaves the object closed; a second call
// does nothing.
void OpenFile::close() {
    if (!file_) return;
    std::FILE* f = file_;
    file_ = nullptr;
    if (std::fclose(f) != 0) throwFromErrno(errno, "Close", name_);
}

TextWriter TextWriter::open(FileSystem& fs, std::string_view path, TextMode mode) {
    const WinPath wp = fs.fullPath(path);
    const auto host = fs.hostForCreate(wp);
    // Append opens "ab"; any other mode opens "wb", which empties an existing file.
    std::FILE* f = detail::openHostFile(host, mode == TextMode::Append ? "ab" : "wb", Access::Write, "Open", wp);
    fs.clearCache();
    return TextWriter(f, wp.text());
}

void TextWriter::write(std::string_view text) {
    if (!file_) throw VbError(vberr::kBadFileName, "Print: the file is not open");
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
        throwFromErrno(errno, "Print", name_);
    }
}

void TextWriter::writeLine(std::string_view text) {
    write(text);
    write("\r\n");
}

void TextWriter::flush() {
    if (file_ && std::fflush(file_) != 0) throwFromErrno(errno, "Print", name_);
}

namespace {

// Opens an existing file for reading: 53 when it is missing, 76 when its folder is.
std::FILE* openExisting(const FileSystem& fs, const WinPath& wp) {
    auto host = fs.findHost(wp);
    if (!host) {
        // For a missing file, the parent is looked up to tell a missing folder from a missing
        // file.
        if (!fs.findHost(wp.parent())) throw VbError(vberr::kPathNotFound, "Open: " + wp.text() + ": no such folder");
        throw VbError(vberr::kFileNotFound, "Open: " + wp.text() + ": no such file");
    }
    return detail::openHostFile(*host, "rb", Access::Read, "Open", wp);
}

}  // namespace

TextReader TextReader::open(const FileSystem& fs, std::string_view path) {
    const WinPath wp = fs.fullPath(path);
    return TextReader(openExisting(fs, wp), wp.text());
}

// Returns false only at end of file with nothing read, so a last line without an ending still
// counts: "a\r\nb" gives "a", then "b", then false.
bool TextReader::readLine(std::string& line) {
    line.clear();
    if (!file_) throw VbError(vberr::kBadFileName, "Line Input: the file is not open");
    int c = std::getc(file_);
    if (c == EOF) {
        if (std::ferror(file_)) throwFromErrno(errno, "Line Input", name_);
        return false;
    }
    while (c != EOF && c != '\n' && c != '\r') {
        line += static_cast<char>(c);
        c = std::getc(file_);
    }
    // CR LF is taken as one ending; any other byte after a CR is pushed back to begin the next
    // line.
    if (c == '\r') {
        const int next = std::getc(file_);
        if (next != '\n' && next != EOF) std::ungetc(next, file_);
    }
    if (c == EOF && std::ferror(file_)) throwFromErrno(errno, "Line Input", name_);
    return true;
}

bool TextReader::eof() {
    if (!file_) return true;
    const int c = std::getc(file_);
    if (c == EOF) return true;
    std::ungetc(c, file_);
    return false;
}

std::vector<std::uint8_t> readBinaryFile(const FileSystem& fs, std::string_view path) {
    const WinPath wp = fs.fullPath(path);
    std::FILE* f = openExisting(fs, wp);
    std::vector<std::uint8_t> data;
    std::uint8_t buf[1 << 16];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    // errno is saved before fclose, so the close cannot change it.
    const bool failed = std::ferror(f);
    const int err = errno;
    std::fclose(f);
    if (failed) throwFromErrno(err, "Get", wp.text());
    return data;
}

void writeBinaryFile(FileSystem& fs, std::string_view path, const std::uint8_t* data, std::size_t size) {
    TextWriter w = TextWriter::open(fs, path, TextMode::Output);
    w.write(std::string_view(reinterpret_cast<const char*>(data), size));
    w.close();
}

RecordFile RecordFile::open(FileSystem& fs, std::string_view path, std::size_t recordLength) {
    // A zero length is refused before any path work; recordCount divides by it.
    if (recordLength == 0) throw VbError(vberr::kBadRecordNumber, "Open: record length 0");
    const WinPath wp = fs.fullPath(path);
    const auto host = fs.hostForCreate(wp);
    const bool exists = detail::hostEntryExists(host);
    // An existing file opens "r+b" to keep its records, and a new one "w+b"; both modes read and
    // write.
    std::FILE* f = detail::openHostFile(host, exists ? "r+b" : "w+b", Access::Write, "Open", wp);
    if (!exists) fs.clearCache();
    return RecordFile(f, wp.text(), recordLength);
}

RecordFile RecordFile::openForReading(FileSystem& fs, std::string_view path, std::size_t recordLength) {
    if (recordLength == 0) throw VbError(vberr::kBadRecordNumber, "Open: record length 0");
    const WinPath wp = fs.fullPath(path);
    const auto host = fs.findHost(wp);
    if (!host) throw VbError(vberr::kFileNotFound, "Open: " + wp.text() + ": no such file");
    std::FILE* f = detail::openHostFile(*host, "rb", Access::Read, "Open", wp);
    return RecordFile(f, wp.text(), recordLength);
}

// Flushes first so unwritten puts are counted; only whole records count, so 25 bytes at length 10
// give 2.
std::int64_t RecordFile::recordCount() {
    if (!file_) return 0;
    std::fflush(file_);
    const std::int64_t size = detail::openFileSize(file_);
    if (size < 0) throwFromErrno(errno, "LOF", name_);
    return size / static_cast<std::int64_t>(recordLength_);
}

std::string RecordFile::get(std::int64_t n) {
    if (n < 1) throw VbError(vberr::kBadRecordNumber, "Get: record " + std::to_string(n) + " of " + name_);
    std::string rec(recordLength_, '\0');
    // Record n starts at (n-1) times the length: with length 10, record 3 begins at byte 20.
    if (detail::seekTo(file_, (n - 1) * static_cast<std::int64_t>(recordLength_)) != 0) {
        throwFromErrno(errno, "Get", name_);
    }
    const std::size_t got = std::fread(rec.data(), 1, recordLength_, file_);
    // A short read at end of file is no error; the bytes not read stay zero.
    if (got < recordLength_ && std::ferror(file_)) throwFromErrno(errno, "Get", name_);
    return rec;
}

void RecordFile::put(std::int64_t n, std::string_view record) {
    if (n < 1) throw VbError(vberr::kBadRecordNumber, "Put: record " + std::to_string(n) + " of " + name_);
    // A longer record is cut to the length and a shorter one padded with zero bytes; each put is
    // flushed.
    std::string rec(record.substr(0, recordLength_));
    rec.resize(recordLength_, '\0');
    if (detail::seekTo(file_, (n - 1) * static_cast<std::int64_t>(recordLength_)) != 0 ||
        std::fwrite(rec.data(), 1, rec.size(), file_) != rec.size() || std::fflush(file_) != 0) {
        throwFromErrno(errno, "Put", name_);
    }
}

}  // namespace platform
