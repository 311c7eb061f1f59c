// The entries the rows of a table give each of its real indexes, gathered
// row by row while the rows are read, then held against the index trees:
// every entry that is missing, extra, out of order or different becomes
// one finding naming the table, the index, the index page and the row.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "jet/table_definition.h"
#include "jet/value.h"

namespace jet {

class Database;

using RowPointer = std::pair<uint32_t, uint16_t>;  // data page, slot

// The entry a row gives an index: its pointer (page << 8 | slot) and key.
struct ExpectedEntry {
    uint32_t row = 0;
    std::string key;    // short keys stay inside the string
    bool exact = true;  // false: a text held characters the code tables lack
};

class IndexExpectations {
public:
    IndexExpectations(Database& database, const TableDefinition& table);

    // The row at that place, decoded.
    void addRow(uint32_t page, uint16_t slot, const std::vector<Value>& values);
    // Walks every index tree. moved: where a moved row lives -> the slot
    // that points at it (the index entries name that slot).
    void checkTrees(const std::map<RowPointer, RowPointer>& moved, std::vector<std::string>& findings);

private:
    Database& database_;
    const TableDefinition& table_;
    std::vector<std::vector<ExpectedEntry>> expected_;  // per real index
    std::vector<uint8_t> key_;
};

}  // namespace jet
