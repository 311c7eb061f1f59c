// Appending the rows of a CSV file in the canonical form (the form the CSV
// export writes: a header line of column names, texts quoted with C-style
// escapes, binary data as hex, empty cells for Null) to a table. The whole
// file goes in as one write transaction: on any error nothing is added.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jet/error.h"

namespace jet {

class Database;

// One cell as written: its text (quotes removed, doubled quotes undone) and
// whether it was quoted.
struct CsvCell {
    std::string text;
    bool quoted = false;
};

// Reads CSV records line by line. A quoted cell may run over line ends.
class CsvRecordReader {
public:
    explicit CsvRecordReader(std::istream& in) : in_(in) {}
    // The next record; false at the end of the input. Raises
    // UsageError for a malformed record. The cells' storage is
    // reused from record to record.
    bool next(std::vector<CsvCell>& cells);
    // Line number where the last record began (1 for the first line).
    uint64_t line() const { return recordLine_; }

private:
    std::istream& in_;
    uint64_t lineNumber_ = 0;
    uint64_t recordLine_ = 0;
    std::string record_;  // kept from record to record for its storage
    std::string line_;
};

// Undoes the escapes of a canonical text cell: \\ \r \n \t.
std::string unescapeCsvText(std::string_view text);
// The same into out (replacing its content).
void unescapeCsvText(std::string_view text, std::string& out);

// Appends the rows to the table of that name (without regard to case);
// returns how many. source names the CSV in messages.
Expected<uint64_t> importCsv(Database& database, std::string_view table, std::istream& in,
                             std::string_view source);

}  // namespace jet
