// The lines of a text file of single-byte characters, read in large blocks.
//
// A line ends with CR LF, with a CR alone or with a LF alone. A line end at
// the very end of the file does not begin a further line, so a file of n
// line ends has n lines, plus one when text follows the last line end.
// Failures throw YieldFileError naming the line that was being read.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

namespace accruon {

// Reads the whole file once and counts its lines.
std::size_t countLines(const std::filesystem::path& file);

class LineReader {
public:
    explicit LineReader(const std::filesystem::path& file);
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    ~LineReader();

    // The next line without its end, valid until the next call; false at
    // the end of the file.
    bool next(std::string_view& line);

private:
    bool fill();  // reads more after the unread rest; false at the end of the file
    void skipLineFeedAfterCarriageReturn();

    int fd_ = -1;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // first unread byte
    std::size_t end_ = 0;    // end of the bytes read so far
    bool atEnd_ = false;
    bool lastEndedWithCr_ = false;  // a CR closed the last line at the end of the buffer
    std::size_t linesRead_ = 0;
};

}  // namespace accruon
