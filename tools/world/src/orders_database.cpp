#include "world/orders_database.h"

#include <chrono>
#include <stdexcept>

#include "jet/create_database.h"
#include "jet/database.h"
#include "layouts/quorvanta_layouts.h"

namespace world {
namespace {

void check(const jet::Status& status, const char* step) {
    if (!status) throw std::runtime_error(std::string(step) + ": " + status.error().message());
}

void fillTable(jet::Database& database, const TableRecords& table) {
    auto recordset = database.openRecordset(table.table, jet::LockType::Optimistic);
    if (!recordset) throw std::runtime_error("writeDatabase: " + recordset.error().message());
    for (const Record& record : table.records) {
        check(recordset->addNew(), "writeDatabase");
        for (const auto& [column, value] : record) {
            check(recordset->setField(column, value), "writeDatabase");
        }
        check(recordset->update(), "writeDatabase");
    }
}

}  // namespace

void writeDatabase(const std::filesystem::path& hostPath, const jet::DatabaseSchema& schema,
                   const std::vector<TableRecords>& tables) {
    std::filesystem::create_directories(hostPath.parent_path());
    check(jet::createDatabase(hostPath.string(), schema), "writeDatabase");
    auto database = jet::Database::open(hostPath.string(), jet::OpenMode::ReadWrite);
    if (!database) throw std::runtime_error("writeDatabase: " + database.error().message());
    for (const TableRecords& table : tables) fillTable(**database, table);
    check((*database)->close(), "writeDatabase");
}

jet::Value jetDate(int year, int month, int day, int hour, int minute, int second) {
    using namespace std::chrono;
    const sys_days date{std::chrono::year(year) / month / day};
    const sys_days base{std::chrono::year(1899) / 12 / 30};
    const double days = static_cast<double>((date - base).count());
    // Before 1899-12-30 the fraction still counts forward from the day's start.
    const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
    return jet::Value::dateTime(jet::DateTime{days < 0 ? days - time : days + time});
}

std::vector<Record> worldOrders(int serial) {
    using jet::Value;
    const auto id = [serial](int n) { return Value::longInteger(serial * 100 + n); };
    return {
        {{"CreationDate", jetDate(2008, 3, 14)},
         {"Symbol", Value::text("IBM")},
         {"Contract", Value::text("International Business Machines")},
         {"SystemNumber", Value::integer(7)},
         {"PositionSize", Value::longInteger(100)},
         {"price", Value::currency({1254500})},
         {"LatestClose", Value::real(126.75)},
         {"risk", Value::single(0.25f)},
         {"QuorID", id(1)},
         {"AccountID", Value::longInteger(serial)},
         {"ParentAccountID", Value::longInteger(0)},
         {"ActionID", Value::integer(1)},
         {"PurposeID", Value::integer(2)},
         {"TypeID", Value::byte(3)},
         {"OrderID", id(1)},
         {"IsActivePosition", Value::boolean(true)},
         {"EntryRule", Value::text("Breakout")},
         {"Commission", Value::currency({95000})}},
        {{"CreationDate", jetDate(2008, 3, 14, 17, 5, 9)},
         {"Symbol", Value::text("NESN")},
         {"Contract", Value::text("Nestlé Zürich Börse")},
         {"SystemNumber", Value::integer(8)},
         {"PositionSize", Value::longInteger(-250)},
         {"price", Value::currency({1021250})},
         {"LatestClose", Value::real(101.5)},
         {"risk", Value::single(1.5f)},
         {"QuorID", id(2)},
         {"AccountID", Value::longInteger(serial)},
         {"ParentAccountID", Value::longInteger(serial)},
         {"ActionID", Value::integer(2)},
         {"PurposeID", Value::integer(1)},
         {"TypeID", Value::byte(1)},
         {"OrderID", id(2)},
         {"IsActivePosition", Value::boolean(false)}},
        {{"Symbol", Value::text("ES")},
         {"Contract", Value::text("E-mini S&P 500 — März")},
         {"PositionSize", Value::longInteger(2)},
         {"QuorID", id(3)},
         {"OrderID", id(3)},
         {"IsActivePosition", Value::boolean(true)}},
        {{"CreationDate", jetDate(2007, 12, 3, 9, 30, 0)},
         {"Symbol", Value::text("GC")},
         {"Contract", Value::text("Gold")},
         {"SystemNumber", Value::integer(static_cast<int16_t>(serial))},
         {"PositionSize", Value::longInteger(1)},
         {"price", Value::currency({8005000})},
         {"LatestClose", Value::real(800.5)},
         {"risk", Value::single(12.5f)},
         {"QuorID", id(4)},
         {"OrderID", id(4)},
         {"IsActivePosition", Value::boolean(false)}},
        {{"OrderID", id(5)}},
        {{"CreationDate", jetDate(2009, 1, 2, 0, 0, 1)},
         {"Symbol", Value::text("CL")},
         {"Contract", Value::text("Crude Oil")},
         {"PositionSize", Value::longInteger(3 * serial)},
         {"price", Value::currency({451200})},
         {"LatestClose", Value::real(46.34)},
         {"risk", Value::single(2.0f)},
         {"QuorID", id(6)},
         {"OrderID", id(6)},
         {"IsActivePosition", Value::boolean(true)}},
    };
}

void writeOldDatabase(const std::filesystem::path& hostPath, int serial) {
    using jet::Value;
    const std::vector<Record> accounts = {
        {{"AccountID", Value::longInteger(serial)}, {"AccountName", Value::text("Main account")}},
        {{"AccountID", Value::longInteger(0)}, {"AccountName", Value::text("Kontoübersicht")}},
    };
    writeDatabase(hostPath, layouts::oldLayoutSchema(),
                  {{"Orders", worldOrders(serial)}, {"Accounts", accounts}});
}

}  // namespace world
