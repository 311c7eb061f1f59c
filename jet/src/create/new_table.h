// The steps that give a new table its place in a file, shared by a new
// database (built in memory) and a table added to an existing one (in a
// write transaction): the table's usage map rows, its definition pages,
// an empty root leaf for each index, and the definition written out.
#pragma once

#include <cstdint>
#include <vector>

#include "create/table_definition.h"
#include "jet/create_schema.h"
#include "jet/table_definition.h"
#include "write/pages.h"

namespace jet::wr {

struct NewTable {
    TableDefinition def;
    std::vector<LongValueMaps> longValueMaps;  // one per memo or OLE column
};

// The table laid out from its schema, its maps not placed yet.
NewTable planNewTable(const TableSchema& schema, uint8_t tableType);

// The map rows the table needs, in the order they are placed: its owned
// pages and free space, each memo or OLE column's two maps, each index's.
std::vector<uint32_t*> mapSlotsOf(NewTable& table);

// Gives each slot an empty usage map row, on the page that took the last
// one while it has room, else on a new data page.
void placeMapRows(PageAccess& pages, const std::vector<uint32_t*>& slots);

// New pages for the definition (as many as its encoding takes); the table
// starts on the first.
void allocateDefinitionPages(PageAccess& pages, NewTable& table);

// Each index starts as one empty leaf, its root, listed in its usage map.
void createIndexRoots(PageAccess& pages, NewTable& table);

// Encodes the definition onto its pages.
void writeDefinition(PageAccess& pages, const NewTable& table);

}  // namespace jet::wr
