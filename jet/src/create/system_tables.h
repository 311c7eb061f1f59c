// The engine's own tables of a new database (MSysObjects, MSysACEs,
// MSysQueries, MSysRelationships) with their columns as Access defines
// them, and the catalog rows that every new database starts with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jet/create_schema.h"
#include "jet/value.h"

namespace jet::wr {

// The four system tables, in the order of their definition pages 2 to 5.
const std::vector<TableSchema>& systemTableSchemas();
inline constexpr uint32_t kFirstSystemTablePage = 2;

// Catalog object ids and parents.
inline constexpr int32_t kRootId = 0x0F000000;
inline constexpr int32_t kTablesContainerId = 0x0F000001;
inline constexpr int32_t kDatabasesContainerId = 0x0F000002;
inline constexpr int32_t kRelationshipsContainerId = 0x0F000003;
inline constexpr int32_t kDatabaseObjectId = 0x10000000;

// One MSysObjects row: Id, ParentId, Name, Type, DateCreate, DateUpdate and
// Flags set, the other columns Null, in MSysObjects column order.
std::vector<Value> catalogRow(int32_t id, int32_t parentId, const std::string& name, int16_t type,
                              uint32_t flags, double now);

// The rows of the containers, the database object and the system tables.
std::vector<std::vector<Value>> baseCatalogRows(double now);

}  // namespace jet::wr
