// A table's definition: its columns with their types and where each column
// lives in a row, read from the table definition page chain.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jet/format.h"

namespace jet {

class PageFile;
struct RowFormat;  // read/row_decoder.h

struct Column {
    std::string name;
    ColumnType type = ColumnType::Text;
    uint16_t number = 0;       // column number (deleted columns count too): the null mask bit
    uint16_t varIndex = 0;     // entry in the row's variable-length offset table
    uint16_t fixedOffset = 0;  // offset in the row's fixed-length area
    uint16_t length = 0;       // declared length in bytes (0 for memo and OLE)
    uint8_t flags = 0;         // column_flag bits
    bool compressedUnicode = false;
    uint8_t precision = 0;  // numeric only
    uint8_t scale = 0;      // numeric only
    uint16_t sortOrder = 0;  // text only
    uint16_t codePage = 0;   // Jet 3 text only

    bool isFixedLength() const { return (flags & column_flag::kFixedLength) != 0; }
    bool isAutoNumber() const { return (flags & column_flag::kAutoLong) != 0; }
};

// One column of a real index, in key order.
struct IndexColumn {
    uint16_t columnNumber = 0;  // Column::number
    bool ascending = true;
};

// A real index: the tree of index pages that holds the keys. Several
// logical indexes may share one (a foreign key over an indexed column).
struct RealIndex {
    uint32_t number = 0;  // position among the table's real indexes
    std::vector<IndexColumn> columns;
    uint32_t usageMap = 0;   // row pointer of the pages the index owns
    uint32_t firstPage = 0;  // the root page of the tree
    uint8_t flags = 0;       // index_flag bits

    bool isUnique() const { return (flags & index_flag::kUnique) != 0; }
    bool ignoresNulls() const { return (flags & index_flag::kIgnoreNulls) != 0; }
    bool isRequired() const { return (flags & index_flag::kRequired) != 0; }
};

enum class IndexKind : uint8_t { Ordinary, PrimaryKey, ForeignKey };

// A logical index: the name and kind Access shows, over one real index.
struct LogicalIndex {
    std::string name;
    uint32_t number = 0;     // the index number (not always in storage order)
    uint32_t realIndex = 0;  // into TableDefinition::realIndexes
    IndexKind kind = IndexKind::Ordinary;
    uint32_t relatedIndex = 0xFFFFFFFF;  // foreign keys: the other table's index
    uint32_t relatedTable = 0;           // foreign keys: the other table's definition page
    bool cascadeUpdates = false;
    uint8_t cascadeDeletes = 0;  // 0x01 cascades, 0x02 sets null
};

struct TableDefinition {
    std::string name;
    uint32_t firstPage = 0;
    std::vector<uint32_t> pages;  // the definition chain, first page first
    uint32_t rowCount = 0;
    uint32_t autoNumber = 0;  // next value of an autonumber column
    uint8_t tableType = 0;    // 0x4E user, 0x53 system
    uint16_t maxColumns = 0;  // columns a row may hold, deleted ones included
    uint16_t varColumnCount = 0;
    uint32_t indexCount = 0;
    uint32_t realIndexCount = 0;
    uint32_t usageMap = 0;  // row pointer (page << 8 | row) of the owned-pages map
    uint32_t freeMap = 0;   // row pointer of the pages-with-free-space map
    std::vector<Column> columns;  // in column-number order
    std::vector<RealIndex> realIndexes;     // in storage order
    std::vector<LogicalIndex> indexes;      // in storage order
    // Where the usage maps of the memo and OLE columns start in the
    // definition (its pages as one stream, continuation headers left out).
    uint32_t longValueMapsOffset = 0;

    // The column of that column number; nullptr if none.
    const Column* columnByNumber(uint16_t number) const;

    // The column of that name, compared without regard to case; nullptr if none.
    const Column* findColumn(std::string_view columnName) const;
};

// Reads the definition that starts on firstPage (format: the file's layout
// and the code page of its Jet 3 names). name is the table's name from the
// catalog. Raises FormatError.
TableDefinition readTableDefinition(PageFile& file, const RowFormat& format, uint32_t firstPage,
                                    std::string_view name);

// Names compared without regard to case, for every letter (Unicode case
// folding: "Äpfel" equals "äpfel"), as the catalog compares them.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace jet
