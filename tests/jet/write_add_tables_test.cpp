// Adding tables to existing files: every Jet 4 sample Access made takes new
// tables with a primary key and indexes, their rows enter the catalog's
// own indexes (jettool check walks those too), all three readers list and
// read them, and the new tables get the permissions Access gives a table.
// A refused addition leaves the file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "jet/database.h"
#include "write/transaction.h"
#include "write/usage_map.h"
#include "write_test_support.h"
#include "read/database_internals.h"

namespace {

using namespace jet_write_test;

const char* const kSchema = R"({"tables": [
  {"name": "Orders", "columns": [
    {"name": "OrderID", "type": "long"}, {"name": "Symbol", "type": "text", "size": 20},
    {"name": "Placed", "type": "datetime"}, {"name": "Note", "type": "memo"}],
   "primaryKey": ["OrderID"],
   "indexes": [{"name": "BySymbol", "columns": ["Symbol"], "unique": true},
               {"name": "ByPlaced", "columns": ["Placed"]}]},
  {"name": "Plain", "columns": [{"name": "x", "type": "double"}]}]})";

const char* const kOrders =
    "OrderID,Symbol,Placed,Note\n"
    "1,\"ES\",\"2002-03-04 00:00:00\",\"first\"\n"
    "2,\"NQ\",\"2002-03-05 12:30:00\",\"second\"\n";

Output addTables(const ScratchDir& dir, const std::string& db, const std::string& schema) {
    writeText(dir.file("add.json"), schema);
    return jettool("add-tables " + shellQuoted(db) + " " + shellQuoted(dir.file("add.json")));
}

void expectCheckFindsNothing(const std::string& db) {
    Output checked = jettool("check " + shellQuoted(db));
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    EXPECT_EQ(checked.out, "");
}

uint32_t pageCountOf(const std::string& db) {
    return static_cast<uint32_t>(std::filesystem::file_size(db) / 4096);
}

// The pages from `from` on that the file's free-page map (page 1, row 0)
// lists as free: a new page listed there would be handed out again.
std::vector<uint32_t> pagesListedFree(const std::string& db, uint32_t from) {
    auto database = jet::Database::open(db, jet::OpenMode::ReadWrite);
    EXPECT_TRUE(database.ok());
    if (!database.ok()) return {};
    jet::wr::WriteTransaction reading(jet::DatabaseInternals::pages(**database), (*database)->layout());
    std::vector<uint32_t> listed;
    for (uint32_t page : jet::wr::usageMapPages(reading, 1 << 8)) {
        if (page >= from && page < reading.pageCount()) listed.push_back(page);
    }
    return listed;
}

struct Sample {
    const char* file;
    const char* userTables;  // as the readers list them before the new ones
};

TEST(JetAddTables, EveryAccessMadeJet4SampleTakesTablesThatAllReadersRead) {
    const Sample samples[] = {
        {"compIndexTestV2000.mdb", "Table1\n"},      {"delColTestV2003.mdb", "Table1\n"},
        {"delTestV2000.mdb", "Table\n"},             {"empty.mdb", ""},
        {"empty2003.mdb", ""},                       {"fixedNumericTestV2003.mdb", "test\n"},
        {"overflowTestV2000.mdb", "Table1\n"},       {"test2V2003.mdb", "MSP_PROJECTS\n"},
        {"testUnicodeCompV2003.mdb", "Table\n"},     {"testV2000.mdb", "Table1\nTable2\nTable3\nTable4\n"},
    };
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.file);
        ScratchDir dir("add-tables");
        const std::string db = copySample(dir, sample.file);
        const uint32_t pagesBefore = pageCountOf(db);
        Output added = addTables(dir, db, kSchema);
        ASSERT_EQ(added.status, 0) << added.err;
        EXPECT_EQ(added.out + added.err, "");
        EXPECT_EQ(pagesListedFree(db, pagesBefore), std::vector<uint32_t>{});

        const std::string listed = std::string(sample.userTables) + "Orders\nPlain\n";
        EXPECT_EQ(mdbTables(db).out, listed);
        EXPECT_EQ(mdbReader(db).out, listed);
        EXPECT_EQ(jettool("tables " + shellQuoted(db)).out, listed);
        writeText(dir.file("orders.csv"), kOrders);
        Output imported = jettool("import " + shellQuoted(db) + " Orders " + shellQuoted(dir.file("orders.csv")));
        ASSERT_EQ(imported.status, 0) << imported.err;
        expectAllReaders(db, "Orders", kOrders);
        expectAllReaders(db, "Plain", "x\n");
        expectCheckFindsNothing(db);
    }
}

// The lines of an export whose first field is the object id.
std::string permissionsOf(const std::string& db, const std::string& objectId) {
    std::istringstream lines(jetExport(db, "MSysACEs").out);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(objectId + ",", 0) == 0) out += line.substr(objectId.size()) + "\n";
    }
    return out;
}

std::string idOf(const std::string& db, const std::string& table) {
    std::istringstream lines(jetExport(db, "MSysObjects").out);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(",\"" + table + "\",1,") != std::string::npos) return line.substr(0, line.find(','));
    }
    return "";
}

// Access gave the sample's own table the Tables container's permissions
// for the users and groups of the database; a table we add gets the same.
TEST(JetAddTables, ANewTableGetsThePermissionsAccessGaveTheSamplesTable) {
    ScratchDir dir("add-tables-permissions");
    const std::string db = copySample(dir, "testV2000.mdb");
    ASSERT_EQ(addTables(dir, db, kSchema).status, 0);
    const std::string accessMade = permissionsOf(db, idOf(db, "Table1"));
    EXPECT_EQ(std::count(accessMade.begin(), accessMade.end(), '\n'), 3);
    EXPECT_EQ(permissionsOf(db, idOf(db, "Orders")), accessMade);
    EXPECT_EQ(permissionsOf(db, idOf(db, "Plain")), accessMade);
}

// Three hundred tables at once: the catalog's index pages split.
TEST(JetAddTables, ManyTablesSplitTheCatalogsIndexPages) {
    ScratchDir dir("add-tables-many");
    const std::string db = copySample(dir, "testV2000.mdb");
    std::string schema = R"({"tables": [)";
    std::string listed = "Table1\nTable2\nTable3\nTable4\n";
    for (int i = 0; i < 300; ++i) {
        const std::string name = "Quotes of contract number " + std::to_string(1000 - i);
        schema += std::string(i == 0 ? "" : ",") + R"({"name": ")" + name +
                  R"(", "columns": [{"name": "Id", "type": "long"}], "primaryKey": ["Id"]})";
        listed += name + "\n";
    }
    schema += "]}";
    Output added = addTables(dir, db, schema);
    ASSERT_EQ(added.status, 0) << added.err;
    expectCheckFindsNothing(db);
    EXPECT_EQ(mdbTables(db).out, listed);
    EXPECT_EQ(mdbReader(db).out, listed);
    // And a table added later finds its place among them.
    ASSERT_EQ(addTables(dir, db, R"({"tables": [{"name": "Later", "columns": [{"name": "x", "type": "long"}]}]})").status, 0);
    expectCheckFindsNothing(db);
    EXPECT_EQ(mdbReader(db).out, listed + "Later\n");
}

TEST(JetAddTables, ATableAddedToAFileWeCreatedToo) {
    ScratchDir dir("add-tables-own");
    const std::string db = dir.file("own.mdb");
    writeText(dir.file("first.json"), R"({"tables": [{"name": "First", "columns": [{"name": "x", "type": "long"}]}]})");
    ASSERT_EQ(jettool("create " + shellQuoted(db) + " " + shellQuoted(dir.file("first.json"))).status, 0);
    Output added = addTables(dir, db, kSchema);
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(mdbReader(db).out, "First\nOrders\nPlain\n");
    EXPECT_EQ(mdbTables(db).out, "First\nOrders\nPlain\n");
    EXPECT_EQ(permissionsOf(db, idOf(db, "Orders")), "");
    expectCheckFindsNothing(db);
}

TEST(JetAddTables, ARefusedAdditionLeavesTheFileAsItWas) {
    struct Case {
        const char* sample;
        std::string schema;
        std::string message;  // {db} and {schema} stand for the two files
    };
    const Case cases[] = {
        {"testV2000.mdb", R"({"tables": [{"name": "New", "columns": [{"name": "x", "type": "long"}]},
                                          {"name": "table2", "columns": [{"name": "x", "type": "long"}]}]})",
         "{db}: cannot add the tables: table 'table2': the catalog already holds an object named 'Table2'"},
        {"testV2000.mdb", R"({"tables": [{"name": "msysobjects", "columns": [{"name": "x", "type": "long"}]}]})",
         "{schema}: table \"msysobjects\": names beginning with MSys are the system's"},
        {"empty2003.mdb", R"({"tables": [{"name": "New", "columns": [{"name": "x", "type": "long"}]},
                                          {"name": "NEW", "columns": [{"name": "y", "type": "long"}]}]})",
         "{schema}: the table name \"NEW\" appears twice"},
        {"testV1997.mdb", R"({"tables": [{"name": "New", "columns": [{"name": "x", "type": "long"}]}]})",
         "{db}: a Jet 3 (Access 97) database can only be opened read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schema);
        ScratchDir dir("add-tables-refused");
        const std::string db = copySample(dir, c.sample);
        const std::string before = readText(db);
        Output refused = addTables(dir, db, c.schema);
        EXPECT_EQ(refused.status, 1);
        std::string message = c.message;
        message.replace(message.find('{'), message.find('}') + 1 - message.find('{'),
                        message.rfind("{db}", 0) == 0 ? db : dir.file("add.json"));
        EXPECT_EQ(refused.err, "jettool: " + message + "\n");
        EXPECT_TRUE(readText(db) == before);
    }
}

TEST(JetAddTables, CommandLineErrors) {
    ScratchDir dir("add-tables-cli");
    Output usage = jettool("add-tables " + shellQuoted(dir.file("x.mdb")));
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err, "usage: jettool add-tables FILE SCHEMA.json\n");
    Output noSchema = jettool("add-tables " + shellQuoted(dir.file("x.mdb")) + " " + shellQuoted(dir.file("none.json")));
    EXPECT_EQ(noSchema.status, 1);
    EXPECT_EQ(noSchema.err, "jettool: " + dir.file("none.json") + ": cannot open the schema file\n");
}

}  // namespace
