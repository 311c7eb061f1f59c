/*
 * Reads MSysObjects into CatalogEntry values and sets each entry's ADOX type from its object type
 * and flags. Columns are found by name without regard to case, so their order in the file does not
 * matter. After all rows are read, classifyQueries looks among them for MSysQueries and uses it to
 * mark parameterless row-returning queries as views. SystemTable lists the row locations once,
 * then decodes each row only when row(index) asks for it.
 */
#include "jet/catalog.h"

#include <map>

#include "read/data_page.h"
#include "jet/database.h"
#include "read/row_decoder.h"
#include "read/table_scan.h"
#include "read/database_internals.h"

namespace jet {

namespace {

// MSysQueries: attribute 1 carries the query kind in "Flag", attribute 2
// rows are the formal parameters.
constexpr int kQueryKindAttribute = 1;
constexpr int kParameterAttribute = 2;
constexpr int kSelectQuery = 1;
constexpr int kCrosstabQuery = 6;
constexpr int kUnionQuery = 9;

// A system table read column by column, names compared without regard to case.
class SystemTable {
public:
    // Members are initialised in declaration order: definition_ is declared before rows_, so it is
    // ready when listRows uses it.
    SystemTable(Database& database, uint32_t page, const std::string& name)
        : database_(database),
          definition_(readTableDefinition(DatabaseInternals::pages(database), DatabaseInternals::rowFormat(database), page,
                                          name)),
          rows_(listRows(DatabaseInternals::pages(database), database.layout(), definition_)) {}

    size_t rowCount() const { return rows_.size(); }

    // Each call fetches the page again and decodes the row in full; index must be below
    // rowCount().
    std::vector<Value> row(size_t index) {
        DataPage page(DatabaseInternals::pages(database_).page(rows_[index].page), database_.layout());
        return decodeRow(DatabaseInternals::pages(database_), DatabaseInternals::rowFormat(database_), definition_,
                         page.row(rows_[index].slot));
    }

    // Returns the first column whose name matches; a missing column raises FormatError naming the
    // table.
    size_t column(const std::string& name) const {
        for (size_t i = 0; i < definition_.columns.size(); ++i) {
            if (equalsIgnoringCase(definition_.columns[i].name, name)) {
                return i;
            }
        }
        throw FormatError(definition_.name + " has no column '" + name + "'");
    }

private:
    Database& database_;
    TableDefinition definition_;
    std::vector<RowLocation> rows_;
};

// Null and any non-integer kind give 0, so a null Id or Type reads as 0.
int64_t integerOf(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Byte: return value.asByte();
        case Value::Kind::Integer: return value.asInteger();
        case Value::Kind::Long: return value.asLong();
        case Value::Kind::Boolean: return value.asBoolean() ? 1 : 0;
        default: return 0;
    }
}

// Null and any non-text value give the empty string.
std::string textOf(const Value& value) {
    return value.kind() == Value::Kind::Text ? value.asText() : std::string();
}

struct QueryFacts {
    int kind = 0;
    bool hasParameters = false;
};

// Groups the MSysQueries rows by ObjectId. Because the map's operator[] is used, every object id
// that appears gets an entry, and its kind stays 0 unless an attribute 1 row sets it. When there
// are several attribute 1 rows, the last one wins. Example: rows (5, 1, flag 1) and (5, 2) give
// object 5 kind 1 with hasParameters true.
std::map<int32_t, QueryFacts> readQueryFacts(Database& database, uint32_t page) {
    SystemTable queries(database, page, "MSysQueries");
    size_t objectId = queries.column("ObjectId");
    size_t attribute = queries.column("Attribute");
    size_t flag = queries.column("Flag");
    std::map<int32_t, QueryFacts> facts;
    for (size_t i = 0; i < queries.rowCount(); ++i) {
        auto row = queries.row(i);
        auto& query = facts[static_cast<int32_t>(integerOf(row[objectId]))];
        int64_t kind = integerOf(row[attribute]);
        if (kind == kQueryKindAttribute) {
            query.kind = static_cast<int>(integerOf(row[flag]));
        } else if (kind == kParameterAttribute) {
            query.hasParameters = true;
        }
    }
    return facts;
}

// The system flag is tested first, so a table that carries both flags reports as a system table.
std::string tableTypeText(uint32_t flags) {
    if ((flags & object_flag::kSystem) != 0) {
        return adox_type::kSystemTable;
    }
    if ((flags & object_flag::kAccessSystem) != 0) {
        return adox_type::kAccessTable;
    }
    return adox_type::kTable;
}

// Row-returning queries without parameters are views; the others are
// procedures, which the Tables collection does not list.
void classifyQueries(Database& database, std::vector<CatalogEntry>& entries) {
    // The pointer into entries stays valid because entries is not resized in this function.
    const CatalogEntry* queryTable = nullptr;
    bool anyQuery = false;
    for (const auto& entry : entries) {
        anyQuery = anyQuery || entry.type == object_type::kQuery;
        if (entry.type == object_type::kTable && equalsIgnoringCase(entry.name, "MSysQueries")) {
            queryTable = &entry;
        }
    }
    // Without any query, MSysQueries is never opened.
    if (!anyQuery) {
        return;
    }
    std::map<int32_t, QueryFacts> facts;
    // If there is no MSysQueries table, facts stays empty and every query keeps its type text.
    if (queryTable != nullptr) {
        facts = readQueryFacts(database, queryTable->definitionPage());
    }
    for (auto& entry : entries) {
        if (entry.type != object_type::kQuery) {
            continue;
        }
        auto found = facts.find(entry.id);
        if (found == facts.end()) {
            continue;
        }
        int kind = found->second.kind;
        // Example: kind 1 with no parameter rows becomes a view. Kind 1 with a parameter row, or
        // kind 0 from an object that has no attribute 1 row, is left unchanged.
        bool rows = kind == kSelectQuery || kind == kCrosstabQuery || kind == kUnionQuery;
        if (rows && !found->second.hasParameters) {
            entry.adoxType = adox_type::kView;
        }
    }
}

}  // namespace

// Reads every MSysObjects row. The integer columns are narrowed with static_cast, so out-of-range
// values wrap instead of raising an error.
std::vector<CatalogEntry> readCatalog(Database& database) {
    SystemTable objects(database, kCatalogTableDefinitionPage, "MSysObjects");
    size_t id = objects.column("Id");
    size_t parentId = objects.column("ParentId");
    size_t name = objects.column("Name");
    size_t type = objects.column("Type");
    size_t flags = objects.column("Flags");
    std::vector<CatalogEntry> entries;
    entries.reserve(objects.rowCount());
    for (size_t i = 0; i < objects.rowCount(); ++i) {
        auto row = objects.row(i);
        CatalogEntry entry;
        entry.id = static_cast<int32_t>(integerOf(row[id]));
        entry.parentId = static_cast<int32_t>(integerOf(row[parentId]));
        entry.name = textOf(row[name]);
        entry.type = static_cast<int16_t>(integerOf(row[type]));
        entry.flags = static_cast<uint32_t>(integerOf(row[flags]));
        // Types other than table, linked table and ODBC link keep their default adoxType here;
        // classifyQueries may set it for queries afterwards.
        if (entry.type == object_type::kTable) {
            entry.adoxType = tableTypeText(entry.flags);
        } else if (entry.type == object_type::kLinkedTable) {
            entry.adoxType = adox_type::kLink;
        } else if (entry.type == object_type::kOdbcLink) {
            entry.adoxType = adox_type::kPassThrough;
        }
        entries.push_back(std::move(entry));
    }
    // This must run after the loop, because it looks for MSysQueries among the finished entries.
    classifyQueries(database, entries);
    return entries;
}

}  // namespace jet
