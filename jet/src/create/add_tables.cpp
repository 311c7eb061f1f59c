#include "jet/add_tables.h"

#include <initializer_list>
#include <utility>

#include "create/new_table.h"
#include "jet/catalog.h"
#include "write/index_update.h"
#include "write/table_append.h"
#include "write/transaction.h"
#include "write/write_check.h"
#include "write/usage_map.h"
#include "read/database_internals.h"

namespace jet {

namespace {

constexpr const char* kCatalogTable = "MSysObjects";
constexpr const char* kPermissionsTable = "MSysACEs";

// What the catalog says of the place a new table goes.
struct TablesContainer {
    int32_t id = 0;              // the Tables container: the new table's parent
    int32_t databaseObject = 0;  // MSysDb: its permissions name the users and groups
    Value owner;                 // MSysDb's owner, who owns what is made in the file
};

// One row of MSysACEs.
struct Permission {
    int32_t objectId = 0;
    Value sid;
    int32_t rights = 0;
    bool inheritable = false;
};

const CatalogEntry* findEntry(const std::vector<CatalogEntry>& catalog, std::string_view name, int16_t type) {
    for (const CatalogEntry& e : catalog) {
        if (e.type == type && e.name == name) return &e;
    }
    return nullptr;
}

// An error of the public API raised again as the engine's exception of its
// kind, without the file (the caller's Error names it once).
[[noreturn]] void raise(const Error& error) {
    throw JetError(error.kind(), error.where().empty() ? error.cause() : error.where() + ": " + error.cause());
}

Value fieldOf(Recordset& rows, std::string_view column) {
    Expected<Value> value = rows.field(column);
    if (!value) raise(value.error());
    return *value;
}

int32_t longOf(const Value& v) { return v.kind() == Value::Kind::Long ? v.asLong() : 0; }

Recordset openSystemTable(Database& database, const char* name) {
    Expected<Recordset> rows = database.openRecordset(name);
    if (!rows) raise(rows.error());
    return std::move(*rows);
}

void moveNext(Recordset& rows) {
    if (Status s = rows.moveNext(); !s) raise(s.error());
}

Value databaseOwner(Database& database, int32_t databaseObject) {
    Recordset rows = openSystemTable(database, kCatalogTable);
    for (; !rows.eof(); moveNext(rows)) {
        if (longOf(fieldOf(rows, "Id")) == databaseObject) return fieldOf(rows, "Owner");
    }
    return Value();
}

TablesContainer tablesContainer(Database& database, const std::vector<CatalogEntry>& catalog) {
    const CatalogEntry* tables = findEntry(catalog, "Tables", object_type::kContainer);
    if (tables == nullptr) throw FormatError("the catalog has no Tables container");
    TablesContainer place{tables->id, 0, Value()};
    if (const CatalogEntry* db = findEntry(catalog, "MSysDb", object_type::kDatabase)) {
        place.databaseObject = db->id;
        place.owner = databaseOwner(database, db->id);
    }
    return place;
}

std::vector<Permission> readPermissions(Database& database) {
    std::vector<Permission> all;
    Recordset rows = openSystemTable(database, kPermissionsTable);
    for (; !rows.eof(); moveNext(rows)) {
        Value inheritable = fieldOf(rows, "FInheritable");
        all.push_back({longOf(fieldOf(rows, "ObjectId")), fieldOf(rows, "SID"), longOf(fieldOf(rows, "ACM")),
                       inheritable.kind() == Value::Kind::Boolean && inheritable.asBoolean()});
    }
    return all;
}

// The permissions a new table starts with: those the Tables container
// passes on, for the users and groups that hold permissions on the
// database. (The container also passes on rights of the creator-owner
// placeholder, which Access does not store on the objects made.)
std::vector<Permission> inheritedPermissions(const std::vector<Permission>& all, const TablesContainer& place) {
    auto holdsOnDatabase = [&](const Value& sid) {
        for (const Permission& p : all) {
            if (p.objectId == place.databaseObject && p.sid == sid) return true;
        }
        return false;
    };
    std::vector<Permission> passed;
    for (const Permission& p : all) {
        if (p.objectId == place.id && p.inheritable && holdsOnDatabase(p.sid)) passed.push_back(p);
    }
    return passed;
}

// A row of the table with the named columns set and the others Null.
std::vector<Value> rowOf(const TableDefinition& def, std::initializer_list<std::pair<const char*, Value>> fields) {
    std::vector<Value> row(def.columns.size());
    for (const auto& [name, value] : fields) {
        const Column* column = def.findColumn(name);
        if (column == nullptr) throw FormatError("table " + def.name + " has no column " + name);
        row[static_cast<size_t>(column - def.columns.data())] = value;
    }
    return row;
}

// Appends rows to a system table, keeping its indexes current.
void appendRows(wr::PageAccess& pages, const TableDefinition& def, std::vector<std::vector<Value>>& rows) {
    wr::TableAppender appender(pages, def, wr::readLongValueMaps(pages, def));
    wr::IndexUpdater indexes(pages, def);
    for (std::vector<Value>& row : rows) indexes.add(row, appender.append(row));
    indexes.finish();
    appender.finish();
}

TableDefinition definitionOf(Database& database, const char* name) {
    Expected<TableDefinition> def = database.tableDefinition(name);
    if (!def) raise(def.error());
    return std::move(*def);
}

void refuseTakenNames(const std::vector<CatalogEntry>& catalog, int32_t container, const DatabaseSchema& schema) {
    for (const TableSchema& table : schema.tables) {
        for (const CatalogEntry& e : catalog) {
            if (e.parentId == container && equalsIgnoringCase(e.name, table.name)) {
                throw UsageError("table '" + table.name + "': the catalog already holds an object named '" +
                                 e.name + "'");
            }
        }
    }
}

// The catalog row of a new table; its id is the page its definition starts on.
std::vector<Value> catalogRowOf(const TableDefinition& catalogDef, const wr::NewTable& table,
                                const TablesContainer& place, double now) {
    return rowOf(catalogDef, {{"Id", Value::longInteger(static_cast<int32_t>(table.def.firstPage))},
                              {"ParentId", Value::longInteger(place.id)},
                              {"Name", Value::text(table.def.name)},
                              {"Type", Value::integer(object_type::kTable)},
                              {"DateCreate", Value::dateTime(DateTime{now})},
                              {"DateUpdate", Value::dateTime(DateTime{now})},
                              {"Owner", place.owner},
                              {"Flags", Value::longInteger(0)}});
}

std::vector<Value> permissionRowOf(const TableDefinition& permissionsDef, const wr::NewTable& table,
                                   const Permission& p) {
    return rowOf(permissionsDef, {{"ObjectId", Value::longInteger(static_cast<int32_t>(table.def.firstPage))},
                                  {"SID", p.sid},
                                  {"ACM", Value::longInteger(p.rights)},
                                  {"FInheritable", Value::boolean(false)}});
}

void addTablesIn(Database& database, const std::vector<CatalogEntry>& catalog, const DatabaseSchema& schema,
                 double now) {
    TablesContainer place = tablesContainer(database, catalog);
    refuseTakenNames(catalog, place.id, schema);
    std::vector<Permission> permissions = inheritedPermissions(readPermissions(database), place);
    TableDefinition catalogDef = definitionOf(database, kCatalogTable);
    TableDefinition permissionsDef = definitionOf(database, kPermissionsTable);
    wr::checkFileForWrite(database, {&catalogDef, &permissionsDef});

    wr::WriteTransaction tx(DatabaseInternals::pages(database), database.layout());
    const uint32_t firstNewPage = tx.pageCount();
    std::vector<std::vector<Value>> catalogRows;
    std::vector<std::vector<Value>> permissionRows;
    for (const TableSchema& s : schema.tables) {
        wr::NewTable table = wr::planNewTable(s, table_type::kUser);
        wr::placeMapRows(tx, wr::mapSlotsOf(table));
        wr::allocateDefinitionPages(tx, table);
        wr::createIndexRoots(tx, table);
        wr::writeDefinition(tx, table);
        catalogRows.push_back(catalogRowOf(catalogDef, table, place, now));
        for (const Permission& p : permissions) permissionRows.push_back(permissionRowOf(permissionsDef, table, p));
    }
    appendRows(tx, catalogDef, catalogRows);
    appendRows(tx, permissionsDef, permissionRows);
    wr::markPagesInUse(tx, firstNewPage, tx.pageCount());
    tx.commit();
}

}  // namespace

Status addTables(Database& database, const DatabaseSchema& schema, double now) {
    const std::string where = "cannot add the tables";
    auto failure = [&](ErrorKind kind, std::string cause) {
        return Error(kind, database.path(), where, std::move(cause));
    };
    if (!database.writable()) return failure(ErrorKind::Usage, "the database is open read-only");
    if (database.version() != JetVersion::Jet4) return failure(ErrorKind::Format, "only Jet 4 files can be written");
    if (Status s = validateSchema(schema); !s) return failure(ErrorKind::Usage, s.error().message());
    Expected<std::vector<CatalogEntry>> catalog = database.catalog();
    if (!catalog) return failure(catalog.error().kind(), catalog.error().cause());
    try {
        addTablesIn(database, *catalog, schema, now);
    } catch (const JetError& e) {
        DatabaseInternals::invalidateCatalog(database);
        return errorOf(e, database.path(), where);
    }
    DatabaseInternals::invalidateCatalog(database);
    return {};
}

}  // namespace jet
