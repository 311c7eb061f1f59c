#include "write_everything.h"

#include "jet/add_tables.h"
#include "jet/database.h"

namespace jet {

namespace {

constexpr int kMostDeletes = 8;
constexpr int kAdded = 3;

// A value for the column, of a kind its conversion takes.
Value sampleValue(const Column& column, int n) {
    switch (column.type) {
        case ColumnType::Boolean: return Value::boolean(n % 2 == 0);
        case ColumnType::Text: return Value::text("fuzz " + std::to_string(n));
        case ColumnType::Memo: return Value::text(std::string(1500 + 700 * static_cast<size_t>(n), 'm'));
        case ColumnType::Binary: return Value::binary(Bytes{1, 2, 3, static_cast<uint8_t>(n)});
        case ColumnType::Ole: return Value::binary(Bytes(5000, static_cast<uint8_t>(n)));
        case ColumnType::Guid: return Value::text("{00000000-0000-0000-0000-00000000000" + std::to_string(n) + "}");
        case ColumnType::DateTime: return Value::text("2026-12-16 12:00:0" + std::to_string(n));
        default: return Value::text(std::to_string(n + 1));
    }
}

long changeTable(Database& database, const std::string& table) {
    auto recordset = database.openRecordset(table, LockType::Pessimistic);
    if (!recordset) return 0;
    long stored = 0;
    // Every second record, up to a limit.
    int deletes = 0;
    for (bool take = false; !recordset->eof() && deletes < kMostDeletes; take = !take) {
        if (take && recordset->deleteCurrent()) {
            ++stored;
            ++deletes;
        }
        if (!recordset->moveNext()) break;
    }
    for (int n = 0; n < kAdded; ++n) {
        if (!recordset->addNew()) break;
        for (const Column& column : recordset->definition().columns) {
            (void)recordset->setField(column.name, sampleValue(column, n));
        }
        if (recordset->update()) ++stored;
    }
    if (recordset->moveFirst()) {
        for (; !recordset->eof(); (void)recordset->moveNext()) {
            if (!recordset->currentValues()) break;
        }
    }
    recordset->close();
    return stored;
}

// A table with a primary key, a unique text index and a memo, as the
// migration's new tables have them.
DatabaseSchema addedTable() {
    TableSchema table{"Fuzz added",
                      {{"Id", ColumnType::Long, 0}, {"Code", ColumnType::Text, 40}, {"Note", ColumnType::Memo, 0}},
                      {{"PrimaryKey", {"Id"}, true, true}, {"ByCode", {"Code"}, true, false}}};
    return DatabaseSchema{{table}};
}

}  // namespace

long writeEverything(std::span<const uint8_t> bytes, const std::string& name) {
    auto database = Database::openMemory(std::vector<uint8_t>(bytes.begin(), bytes.end()), name,
                                         OpenMode::ReadWrite);
    if (!database) return -1;
    auto tables = (*database)->userTableNames();
    if (!tables) return 0;
    long stored = 0;
    for (const std::string& table : *tables) stored += changeTable(**database, table);
    if (addTables(**database, addedTable(), 45000.5)) stored += changeTable(**database, "Fuzz added");
    (void)(*database)->close();
    return stored;
}

}  // namespace jet
