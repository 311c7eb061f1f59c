// TransferRecords: the lines it adds, what the new database holds afterwards
// (read by our engine and by mdb-export), and that the old database is only
// read.
#include "layouts/quorvanta_layouts.h"
#include "migration_test_support.h"

namespace migtest {
namespace {

using jet::Value;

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
    expectSameOrders(box.host(kOldDb), box.host(kNewDb));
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
    expectSameOrders(box.host(kOldDb), box.host(kNewDb));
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
         2,  // the refused record's line comes before the error
         // line 1 of the import names the columns, line 3 is the second record
         "TransferRecords error: -2147217887 D:\\Q\\QuorvantaNew.mdb: table 'Orders': "
         "D:\\Q\\Quorvanta.mdb: line 3: column QuorID: cannot store a Text value in a Long "
         "column: not a number"},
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

}  // namespace
}  // namespace migtest
