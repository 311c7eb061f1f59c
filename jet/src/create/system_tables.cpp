/*
 * Supplies the column layouts of the four system tables of a new database, and the MSysObjects
 * rows it starts with. The schema list is built once and shared; its order sets both the
 * definition page of each system table and the id of that table's catalog row. baseCatalogRows
 * first gives the three containers under the root and the database object under the Databases
 * container. It then gives one row per system table, placed in the Tables container.
 */
#include "create/system_tables.h"

#include "jet/catalog.h"

namespace jet::wr {

namespace {

// The size stays 0 for columns whose length comes from their type alone.
ColumnSchema col(const char* name, ColumnType type, uint16_t size = 0) {
    return ColumnSchema{name, type, size};
}

// Must equal the number of MSysObjects columns listed below (17), because catalogRow fills its row
// by position.
constexpr size_t kCatalogColumns = 17;

}  // namespace

const std::vector<TableSchema>& systemTableSchemas() {
    using T = ColumnType;
    // A function-local static is built once, on first call, even across threads; the returned
    // reference stays valid for the rest of the program.
    static const std::vector<TableSchema> tables = {
        {"MSysObjects",
         {col("Id", T::Long), col("ParentId", T::Long), col("Name", T::Text, 255),
          col("Type", T::Integer), col("DateCreate", T::DateTime), col("DateUpdate", T::DateTime),
          col("Owner", T::Binary, 510), col("Flags", T::Long), col("Database", T::Memo),
          col("Connect", T::Memo), col("ForeignName", T::Text, 255),
          col("RmtInfoShort", T::Binary, 510), col("RmtInfoLong", T::Ole), col("Lv", T::Ole),
          col("LvProp", T::Ole), col("LvModule", T::Ole), col("LvExtra", T::Ole)}},
        {"MSysACEs",
         {col("ObjectId", T::Long), col("SID", T::Binary, 510), col("ACM", T::Long),
          col("FInheritable", T::Boolean)}},
        {"MSysQueries",
         {col("ObjectId", T::Long), col("Attribute", T::Byte), col("Order", T::Binary, 510),
          col("Name1", T::Text, 255), col("Name2", T::Text, 255), col("Expression", T::Memo),
          col("Flag", T::Integer), col("LvExtra", T::Long)}},
        {"MSysRelationships",
         {col("szRelationship", T::Text, 255), col("grbit", T::Long), col("ccolumn", T::Long),
          col("icolumn", T::Long), col("szObject", T::Text, 255), col("szColumn", T::Text, 255),
          col("szReferencedObject", T::Text, 255), col("szReferencedColumn", T::Text, 255)}},
    };
    return tables;
}

std::vector<Value> catalogRow(int32_t id, int32_t parentId, const std::string& name, int16_t type,
                              uint32_t flags, double now) {
    // Slot 6 (Owner) and slots 8 to 16 keep their default-constructed Value.
    std::vector<Value> row(kCatalogColumns);
    row[0] = Value::longInteger(id);
    row[1] = Value::longInteger(parentId);
    row[2] = Value::text(name);
    row[3] = Value::integer(type);
    row[4] = Value::dateTime(DateTime{now});
    row[5] = Value::dateTime(DateTime{now});
    // The cast keeps the bit pattern, so a flag with the top bit set is stored as a negative Long.
    row[7] = Value::longInteger(static_cast<int32_t>(flags));
    return row;
}

std::vector<std::vector<Value>> baseCatalogRows(double now) {
    const uint32_t system = object_flag::kSystem;
    std::vector<std::vector<Value>> rows = {
        catalogRow(kTablesContainerId, kRootId, "Tables", object_type::kContainer, system, now),
        catalogRow(kDatabasesContainerId, kRootId, "Databases", object_type::kContainer, system, now),
        catalogRow(kRelationshipsContainerId, kRootId, "Relationships", object_type::kContainer,
                   system, now),
        catalogRow(kDatabaseObjectId, kDatabasesContainerId, "MSysDb", object_type::kDatabase, system,
                   now),
    };
    // A system table's id is the page of its definition: MSysObjects 2, MSysACEs 3, MSysQueries 4,
    // MSysRelationships 5.
    int32_t page = kFirstSystemTablePage;
    for (const TableSchema& t : systemTableSchemas()) {
        rows.push_back(catalogRow(page++, kTablesContainerId, t.name, object_type::kTable, system, now));
    }
    return rows;
}

}  // namespace jet::wr
