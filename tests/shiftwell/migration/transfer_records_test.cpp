// TransferRecords: the lines it adds, what the new database holds afterwards
// (read by our engine and by mdb-export), and that the old database is only
// read.
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "index_shape.h"
#include "page_layout.h"
#include "jet/database.h"
#include "layouts/quorvanta_layouts.h"
#include "migration_test_support.h"
#include "shiftwell/migration/order_columns.h"

namespace migtest {
namespace {

using jet::Value;
using shiftwell::migration::OrderColumn;

const char kStart[] = "Transfering Records to new database format.";
const char kPreparing[] = "Preparing Quorvanta.MDB for transfer...";

class TransferRecords : public MigrationSandbox {
protected:
    // The value of a column in a record read back.
    static Value field(const world::Record& record, const std::string& column) {
        for (const auto& [name, value] : record) {
            if (name == column) return value;
        }
        ADD_FAILURE() << "no column " << column;
        return Value();
    }
    static std::vector<int32_t> orderIds(const std::vector<world::Record>& records) {
        std::vector<int32_t> ids;
        for (const auto& record : records) ids.push_back(field(record, "OrderID").asLong());
        return ids;
    }
    void expectClosedAndClean() {
        EXPECT_FALSE(migration->m_DbOpenFl);
        EXPECT_FALSE(migration->m_DbNewOpenFl);
        EXPECT_FALSE(migration->cnDb().isOpen());
        EXPECT_FALSE(migration->cnDbNew().isOpen());
        EXPECT_FALSE(box.exists("D:\\Q\\QuorvantaNew.mdb.transfer"));
    }
};

TEST_F(TransferRecords, ThreeOrdersGiveThreeDateLinesACountAndTheRule) {
    writeOldOrders(threeOrders());
    placeTemplate();
    const auto oldBytes = bytes(kOldDb);

    EXPECT_FALSE(migration->TransferRecords());

    EXPECT_EQ(view.processing, (Lines{kStart, kPreparing, "-------", "TABLE: Orders",
                                      "Transferring orders for date: 3/14/2008",
                                      "Transferring orders for date: 3/14/2008 5:05:09 PM",
                                      "Transferring orders for date: ",
                                      "3 Records transferred to new Quorvanta.MDB...", "-------"}));
    EXPECT_EQ(installationLog(),
              (Lines{kStart, kPreparing, "3 Records transferred to new Quorvanta.MDB..."}));
    EXPECT_TRUE(view.boxes.empty());
    expectClosedAndClean();
    EXPECT_EQ(bytes(kOldDb), oldBytes) << "the old database is only read";
    if (kHasMdbExport) expectSameOrders(box.host(kOldDb), box.host(kNewDb));
}

// The engine converts each value to the new column's type; Nulls stay Null;
// the new layout's own columns stay Null.
TEST_F(TransferRecords, ValuesTakeTheNewColumnsTypes) {
    writeOldOrders(threeOrders());
    placeTemplate();
    ASSERT_FALSE(migration->TransferRecords());

    const auto records = readTable(kNewDb, "Orders");
    ASSERT_EQ(records.size(), 3u);
    const world::Record& first = records[0];
    EXPECT_EQ(field(first, "CreationDate"), world::jetDate(2008, 3, 14));
    EXPECT_EQ(field(first, "Symbol"), Value::text("IBM"));
    EXPECT_EQ(field(first, "SystemNumber"), Value::longInteger(7));
    EXPECT_EQ(field(first, "PositionSize"), Value::real(100));
    EXPECT_EQ(field(first, "price"), Value::real(125.45));
    EXPECT_EQ(field(first, "risk"), Value::real(0.25));
    EXPECT_EQ(field(first, "TypeID"), Value::longInteger(3));
    EXPECT_EQ(field(first, "IsActivePosition"), Value::boolean(true));
    EXPECT_EQ(field(first, "Exchange"), Value::null());
    EXPECT_EQ(field(records[1], "Contract"), Value::text("Nestlé Zürich Börse"));
    EXPECT_EQ(field(records[1], "PositionSize"), Value::real(-250));
    EXPECT_EQ(field(records[2], "CreationDate"), Value::null());
    EXPECT_EQ(field(records[2], "price"), Value::null());
}

TEST_F(TransferRecords, AnEmptyOrdersTableGivesTheTableLineAndTheRuleOnly) {
    writeOldOrders({});
    placeTemplate();

    EXPECT_FALSE(migration->TransferRecords());

    EXPECT_EQ(view.processing, (Lines{kStart, kPreparing, "-------", "TABLE: Orders", "-------"}));
    EXPECT_EQ(installationLog(), (Lines{kStart, kPreparing}));
    EXPECT_TRUE(readTable(kNewDb, "Orders").empty());
    expectClosedAndClean();
}

// A template that already holds orders, and a second transfer over the same
// pair: either way the new table ends with exactly the old records.
TEST_F(TransferRecords, TheNewTableEndsWithExactlyTheOldRecords) {
    const auto old = world::worldOrders(2);
    writeOldOrders(old);
    writeDatabase(kNewDb, layouts::newLayoutSchema(),
                  {{"Orders", {{{"OrderID", Value::longInteger(9001)}},
                               {{"OrderID", Value::longInteger(9002)}}}}});

    ASSERT_FALSE(migration->TransferRecords());
    EXPECT_EQ(orderIds(readTable(kNewDb, "Orders")), orderIds(readTable(kOldDb, "Orders")));

    ASSERT_FALSE(migration->TransferRecords());
    EXPECT_EQ(orderIds(readTable(kNewDb, "Orders")), orderIds(readTable(kOldDb, "Orders")));
    if (kHasMdbExport) expectSameOrders(box.host(kOldDb), box.host(kNewDb));
}

// The application keeps using the migrated file through Access's own
// engine: every index of it, deep enough after 1,500 orders to have a
// node above its leaves, is laid out as Access lays them out (a node
// reaches its last leaf by its tail page; index_shape.h), and so are its
// data and definition pages (page_layout.h).
TEST_F(TransferRecords, TheMigratedIndexesAreLaidOutAsAccessLaysThemOut) {
    const world::Record pattern = world::worldOrders(1).front();
    std::vector<world::Record> old;
    for (int id = 1; id <= 1500; ++id) {
        world::Record order = pattern;
        for (auto& [name, value] : order) {
            if (name == "OrderID") value = Value::longInteger(id);
        }
        old.push_back(std::move(order));
    }
    writeOldOrders(old);
    writeDatabase(kNewDb, layouts::newLayoutSchema(), {});

    ASSERT_FALSE(migration->TransferRecords());
    auto db = jet::Database::open(box.host(kNewDb).string());
    ASSERT_TRUE(db.ok()) << db.error().message();
    std::ifstream file(box.host(kNewDb), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(jet_write_test::pageLayoutFindings(bytes, **db), std::vector<std::string>{});
    auto tables = (*db)->catalog();
    ASSERT_TRUE(tables.ok());
    for (const auto& entry : *tables) {
        if (entry.type != jet::object_type::kTable) continue;
        const jet_write_test::TableShape shape = jet_write_test::tableShape(**db, entry.name);
        EXPECT_EQ(shape.findings, std::vector<std::string>{}) << entry.name;
        if (entry.name == "Orders") {
            EXPECT_GE(shape.depth, 2u);
        }
    }
}

TEST_F(TransferRecords, AnOrdersTableInOtherCapitalsIsCopiedToo) {
    jet::DatabaseSchema schema = layouts::oldLayoutSchema();
    schema.tables[0].name = "ORDERS";
    writeDatabase(kOldDb, schema, {{"ORDERS", threeOrders()}});
    placeTemplate();

    EXPECT_FALSE(migration->TransferRecords());

    EXPECT_EQ(view.processing[3], "TABLE: ORDERS");
    EXPECT_EQ(view.processing[7], "3 Records transferred to new Quorvanta.MDB...");
    EXPECT_EQ(readTable(kNewDb, "Orders").size(), 3u);
}

// An error in the middle: reported under the routine's name, both
// connections closed, the new database still the fresh template, the old
// one untouched under its name.
TEST_F(TransferRecords, AnErrorInTheMiddleLeavesTheTemplateAndTheOldDatabase) {
    struct Case {
        const char* name;
        std::function<jet::DatabaseSchema()> schema;
        std::vector<world::Record> orders;
        std::size_t dateLines;
        std::string error;
    };
    const auto textQuorId = [] {
        jet::DatabaseSchema schema = layouts::oldLayoutSchema();
        schema.tables[0].columns[8] = {"QuorID", jet::ColumnType::Text, 10};
        return schema;
    };
    const auto withoutRisk = [] {
        jet::DatabaseSchema schema = layouts::oldLayoutSchema();
        schema.tables[0].columns.erase(schema.tables[0].columns.begin() + 7);
        return schema;
    };
    const Case cases[] = {
        {"a value the new column refuses", textQuorId,
         {{{"QuorID", Value::text("12")}, {"OrderID", Value::longInteger(1)}},
          {{"QuorID", Value::text("x7")}, {"OrderID", Value::longInteger(2)}},
          {{"QuorID", Value::text("9")}, {"OrderID", Value::longInteger(3)}}},
         1,  // only the stored record has its line
         "TransferRecords error: -2147217887 D:\\Q\\QuorvantaNew.mdb: table 'Orders': "
         "record 2 (OrderID 2): column QuorID: cannot store a Text value in a Long column: not a "
         "number"},
        {"a value refused in a record without an OrderID", textQuorId,
         {{{"QuorID", Value::text("x7")}}},
         0,
         "TransferRecords error: -2147217887 D:\\Q\\QuorvantaNew.mdb: table 'Orders': "
         "record 1 (no OrderID): column QuorID: cannot store a Text value in a Long column: not a "
         "number"},
        {"a column the old table lacks", withoutRisk, {{{"OrderID", Value::longInteger(1)}}}, 0,
         "TransferRecords error: 3265 D:\\Q\\Quorvanta.mdb: table 'Orders': Fields: no column "
         "'risk'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeDatabase(kOldDb, c.schema(), {{"Orders", c.orders}});
        placeTemplate();
        const auto oldBytes = bytes(kOldDb);
        view.processing.clear();
        view.boxes.clear();

        EXPECT_TRUE(migration->TransferRecords());

        ASSERT_EQ(view.processing.size(), 5 + c.dateLines);
        const std::string reported = view.processing.back();
        EXPECT_EQ(reported, c.error);
        EXPECT_EQ(view.boxes, Lines{"QuorvantaUpgrade: " + reported});
        EXPECT_EQ(installationLog().back(), reported);
        expectClosedAndClean();
        EXPECT_EQ(bytes(kOldDb), oldBytes);
        EXPECT_EQ(bytes(kNewDb), bytes(kTemplate)) << "the new database is the fresh template";
    }
}

// The new database must have the orders table under the old one's name.
TEST_F(TransferRecords, ANewDatabaseWithoutTheOrdersTableIsAnError) {
    writeOldOrders(threeOrders());
    jet::DatabaseSchema portfoliosOnly = layouts::newLayoutSchema();
    portfoliosOnly.tables.erase(portfoliosOnly.tables.begin());
    writeDatabase(kNewDb, portfoliosOnly, {});
    const auto newBytes = bytes(kNewDb);

    EXPECT_TRUE(migration->TransferRecords());

    EXPECT_EQ(view.processing,
              (Lines{kStart, kPreparing,
                     "TransferRecords error: -2147217865 D:\\Q\\QuorvantaNew.mdb: no table named "
                     "'Orders'"}));
    expectClosedAndClean();
    EXPECT_EQ(bytes(kNewDb), newBytes);
}

// A new database whose catalog cannot be read is a file the engine cannot
// read, not one without the orders table.
TEST_F(TransferRecords, ANewDatabaseWithADamagedCatalogIsAFileThatCannotBeRead) {
    writeOldOrders(threeOrders());
    placeTemplate();
    std::vector<std::uint8_t> damaged = bytes(kNewDb);
    damaged[2 * 4096] = 0x01;  // the catalog's definition page (page 2) marked a data page
    box.writeFile(kNewDb, std::string(damaged.begin(), damaged.end()));

    EXPECT_TRUE(migration->TransferRecords());

    EXPECT_EQ(view.processing,
              (Lines{kStart, kPreparing,
                     "TransferRecords error: -2147467259 D:\\Q\\QuorvantaNew.mdb: catalog (MSysObjects): page 2 is not "
                     "a table definition page (type 1)"}));
    expectClosedAndClean();
}

TEST_F(TransferRecords, AnOldDatabaseThatCannotBeOpenedEndsBeforeTheNewOneIsTried) {
    placeTemplate();

    EXPECT_FALSE(migration->TransferRecords());

    EXPECT_EQ(view.processing, (Lines{kStart, "Error opening database. Err =-2147467259"}));
    EXPECT_FALSE(migration->m_DbNewOpenFl);
}

// The old database stays open when only the new one failed.
TEST_F(TransferRecords, ANewDatabaseThatCannotBeOpenedLeavesTheOldOneOpen) {
    writeOldOrders(threeOrders());

    EXPECT_FALSE(migration->TransferRecords());

    EXPECT_EQ(view.processing, (Lines{kStart, "Error opening new database. Err =-2147467259"}));
    EXPECT_TRUE(migration->m_DbOpenFl);
    EXPECT_TRUE(migration->cnDb().isOpen());
}

// The old layout has no key: an OrderID given twice, or not at all, is
// legitimate, and every such order arrives, numbered by the new table's key.
TEST_F(TransferRecords, OrdersWithARepeatedOrMissingOrderIdAllArrive) {
    writeOldOrders({{{"Symbol", Value::text("IBM")}, {"OrderID", Value::longInteger(5)}},
                    {{"Symbol", Value::text("MSFT")}, {"OrderID", Value::longInteger(5)}},
                    {{"Symbol", Value::text("GE")}}});
    placeTemplate();

    EXPECT_FALSE(migration->TransferRecords());

    const auto records = readTable(kNewDb, "Orders");
    ASSERT_EQ(records.size(), 3u);
    const Value expected[3][3] = {{Value::longInteger(1), Value::text("IBM"), Value::longInteger(5)},
                                  {Value::longInteger(2), Value::text("MSFT"), Value::longInteger(5)},
                                  {Value::longInteger(3), Value::text("GE"), Value::null()}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(field(records[i], "ID"), expected[i][0]);
        EXPECT_EQ(field(records[i], "Symbol"), expected[i][1]);
        EXPECT_EQ(field(records[i], "OrderID"), expected[i][2]);
    }
    EXPECT_EQ(view.processing[7], "3 Records transferred to new Quorvanta.MDB...");
    expectClosedAndClean();
}

// Values arrive as the old database stores them: no rounding of times, no
// refusal of the edges of the date range or of non-finite numbers.
TEST_F(TransferRecords, EveryValueArrivesAsStored) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double earliest = -657434.0;                    // 1 January 100
    const double latest = 2958465.0 + 86399.0 / 86400.0;  // 31 December 9999, 23:59:59
    const double fraction = 39521.0 + 0.123456789;        // 14 March 2008, 2:57:46.6 AM
    const std::vector<world::Record> orders = {
        {{"CreationDate", Value::dateTime({fraction})}, {"LatestClose", Value::real(nan)},
         {"risk", Value::single(std::numeric_limits<float>::infinity())},
         {"price", Value::currency({-9223372036854775807LL})},
         {"IsActivePosition", Value::boolean(true)}, {"OrderID", Value::longInteger(1)}},
        {{"CreationDate", Value::dateTime({earliest})}, {"LatestClose", Value::real(inf)},
         {"IsActivePosition", Value::boolean(false)}, {"OrderID", Value::longInteger(2)}},
        {{"CreationDate", Value::dateTime({latest})}, {"LatestClose", Value::real(-inf)},
         {"risk", Value::single(1.1f)}, {"OrderID", Value::longInteger(3)}},
        {},  // a Null in every column
    };
    writeOldOrders(orders);
    placeTemplate();

    ASSERT_FALSE(migration->TransferRecords());

    const auto records = readTable(kNewDb, "Orders");
    ASSERT_EQ(records.size(), 4u);
    auto bits = [](const Value& value) {
        return value.kind() == Value::Kind::DateTime ? std::bit_cast<std::uint64_t>(value.asDateTime().days)
                                                     : std::bit_cast<std::uint64_t>(value.asDouble());
    };
    EXPECT_EQ(bits(field(records[0], "CreationDate")), std::bit_cast<std::uint64_t>(fraction));
    EXPECT_EQ(bits(field(records[1], "CreationDate")), std::bit_cast<std::uint64_t>(earliest));
    EXPECT_EQ(bits(field(records[2], "CreationDate")), std::bit_cast<std::uint64_t>(latest));
    EXPECT_TRUE(std::isnan(field(records[0], "LatestClose").asDouble()));
    EXPECT_EQ(field(records[1], "LatestClose"), Value::real(inf));
    EXPECT_EQ(field(records[2], "LatestClose"), Value::real(-inf));
    EXPECT_EQ(field(records[0], "risk"), Value::real(inf));
    EXPECT_EQ(field(records[2], "risk"), Value::real(static_cast<double>(1.1f)));  // the single's own value
    EXPECT_EQ(field(records[0], "price"), Value::real(-922337203685477.5807));
    EXPECT_EQ(field(records[0], "IsActivePosition"), Value::boolean(true));
    EXPECT_EQ(field(records[1], "IsActivePosition"), Value::boolean(false));
    for (const OrderColumn& column : shiftwell::migration::kOrderColumns) {
        if (std::string(column.readFrom) == "IsActivePosition") continue;  // Yes/No is never Null
        EXPECT_EQ(field(records[3], column.readFrom), Value::null()) << column.readFrom;
    }
    EXPECT_EQ(view.processing[4], "Transferring orders for date: 3/14/2008 2:57:47 AM");
    EXPECT_EQ(view.processing[5], "Transferring orders for date: 1/1/0100");
    EXPECT_EQ(view.processing[6], "Transferring orders for date: 12/31/9999 11:59:59 PM");
}

// An empty old orders table copies nothing, so it needs nothing of the
// template: not its table, not its columns.
TEST_F(TransferRecords, AnEmptyOldTableNeedsNothingOfTheTemplate) {
    struct Case {
        const char* name;
        std::function<void(jet::DatabaseSchema&)> change;
    };
    const Case cases[] = {
        {"no orders table", [](jet::DatabaseSchema& s) { s.tables.erase(s.tables.begin()); }},
        {"no OrderID column",
         [](jet::DatabaseSchema& s) {
             s.tables[0].indexes.pop_back();
             s.tables[0].columns.erase(s.tables[0].columns.begin() + 15);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeOldOrders({});
        jet::DatabaseSchema schema = layouts::newLayoutSchema();
        c.change(schema);
        writeDatabase(kNewDb, schema, {});
        view.processing.clear();

        EXPECT_FALSE(migration->TransferRecords());

        EXPECT_EQ(view.processing, (Lines{kStart, kPreparing, "-------", "TABLE: Orders", "-------"}));
        EXPECT_TRUE(view.boxes.empty());
        expectClosedAndClean();
    }
}

// The count line claims the records only once the new database is saved:
// a save that fails leaves no such line, in the list or in the log.
TEST_F(TransferRecords, TheCountLineFollowsTheSave) {
    writeOldOrders(threeOrders());
    placeTemplate();
    int stored = 0;
    view.onDoEvents = [this, &stored] {
        if (++stored < 3) return;
        // The new database's place taken by a folder: the save cannot rename onto it.
        std::filesystem::remove(box.host(kNewDb));
        std::filesystem::create_directories(box.host(kNewDb) / "taken");
    };

    EXPECT_TRUE(migration->TransferRecords());

    for (const auto& line : view.processing) {
        EXPECT_EQ(line.find("Records transferred"), std::string::npos) << line;
    }
    for (const auto& line : installationLog()) {
        EXPECT_EQ(line.find("Records transferred"), std::string::npos) << line;
    }
    EXPECT_EQ(view.processing.back().rfind("TransferRecords error: -2147467259 D:\\Q\\QuorvantaNew.mdb: "
                                           "Connection.Close: cannot put the work in place: ",
                                           0),
              0u)
        << view.processing.back();
    expectClosedAndClean();
}

}  // namespace
}  // namespace migtest
