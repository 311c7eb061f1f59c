// Table definitions of new tables: laying out the columns of a table
// schema (column numbers, fixed offsets, variable slots, flags) and
// encoding the Jet 4 table definition, spread over as many pages as it needs.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "jet/create_schema.h"
#include "jet/table_definition.h"

namespace jet::wr {

// The usage maps of a memo or OLE column's long-value pages.
struct LongValueMaps {
    uint16_t columnNumber = 0;
    uint32_t usedMap = 0;  // row pointers
    uint32_t freeMap = 0;
};

// Columns in schema order: fixed-length columns get their offsets in that
// order, variable-length ones their slots. Text and memo columns of user
// tables use unicode compression, as Access sets them.
TableDefinition layoutTable(const TableSchema& schema, uint8_t tableType);

// The definition's bytes as one stream (page header of the first page
// included); usedMap, freeMap, rowCount and autoNumber come from definition.
std::vector<uint8_t> encodeTableDefinition(const TableDefinition& definition,
                                           std::span<const LongValueMaps> longValueMaps);

// Pages that stream takes.
uint32_t tableDefinitionPageCount(size_t streamLength, uint32_t pageSize);

// Splits the stream into pages whose numbers are given (first page first).
std::vector<std::vector<uint8_t>> tableDefinitionPages(const std::vector<uint8_t>& stream,
                                                       std::span<const uint32_t> pageNumbers,
                                                       uint32_t pageSize);

}  // namespace jet::wr
