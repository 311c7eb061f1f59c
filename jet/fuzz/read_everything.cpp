#include "read_everything.h"

#include "jet/csv_export.h"
#include "jet/database.h"
#include "jet/database_check.h"
#include "jet/index_check.h"

namespace jet {

namespace {

long readTable(Database& database, const std::string& name) {
    auto recordset = database.openRecordset(name);
    if (!recordset) {
        return 0;
    }
    long values = 0;
    std::string cells;
    for (; !recordset->eof(); (void)recordset->moveNext()) {
        auto row = recordset->currentValues();
        if (!row) {
            return values;  // a damaged row ends the table, as in an export
        }
        for (const Value& value : *row) {
            cells.clear();
            appendCsvCell(cells, value);
            ++values;
        }
    }
    return values;
}

}  // namespace

long readEverything(std::span<const uint8_t> bytes, const std::string& name) {
    auto database = Database::openMemory(std::vector<uint8_t>(bytes.begin(), bytes.end()), name);
    if (!database) {
        return -1;
    }
    auto catalog = (*database)->catalog();
    if (!catalog) {
        return 0;
    }
    long values = 0;
    for (const CatalogEntry& entry : *catalog) {
        if (entry.type == object_type::kTable) {
            values += readTable(**database, entry.name);
        }
    }
    // Every index walked and each entry's key computed again from its row.
    if (auto findings = checkIndexes(**database)) {
        values += static_cast<long>(findings->size());
    }
    // The whole-file check: definitions, data pages, usage maps, counts.
    if (auto findings = checkDatabase(**database)) {
        values += static_cast<long>(findings->size());
    }
    return values;
}

}  // namespace jet
