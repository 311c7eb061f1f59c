// AutoNumber columns: declared in a schema (jettool create and add-tables),
// numbered on every append as Access numbers them (the table keeps the last
// number given; a record without one gets the next), across sessions and
// through both ways of writing, moved on by a larger number given, and
// continued in the tables Access made.
#include <gtest/gtest.h>

#include "jet/database.h"
#include "jet/row_append.h"
#include "write_test_support.h"

namespace {

using namespace jet_write_test;

const char* kKeyedSchema = R"({"tables": [{"name": "T",
  "columns": [{"name": "ID", "type": "long", "autoNumber": true}, {"name": "Name", "type": "text", "size": 10}],
  "primaryKey": ["ID"]}]})";

// Adds one record through a recordset, in a session of its own.
void addByRecordset(const std::string& db, const std::string& name) {
    auto opened = jet::Database::open(db, jet::OpenMode::ReadWrite);
    ASSERT_TRUE(opened) << opened.error().message();
    auto records = (*opened)->openRecordset("T", jet::LockType::Optimistic);
    ASSERT_TRUE(records) << records.error().message();
    ASSERT_TRUE(records->addNew());
    ASSERT_TRUE(records->setField("Name", jet::Value::text(name)));
    jet::Status stored = records->update();
    ASSERT_TRUE(stored) << stored.error().message();
    ASSERT_TRUE((*opened)->close());
}

void import(const ScratchDir& dir, const std::string& db, const std::string& table, const std::string& csv) {
    writeText(dir.file("rows.csv"), csv);
    Output r = jettool("import " + shellQuoted(db) + " " + table + " " + shellQuoted(dir.file("rows.csv")));
    ASSERT_EQ(r.status, 0) << r.err;
}

TEST(JetAutoNumber, NumbersContinueAcrossSessionsAndBothWaysOfWriting) {
    for (const char* command : {"create", "add-tables"}) {
        SCOPED_TRACE(command);
        ScratchDir dir(std::string("autonumber-") + command);
        writeText(dir.file("schema.json"), kKeyedSchema);
        std::string db = dir.file("t.mdb");
        if (std::string(command) == "add-tables") {
            db = copySample(dir, "empty2003.mdb");
        }
        Output made = jettool(std::string(command) + " " + shellQuoted(db) + " " + shellQuoted(dir.file("schema.json")));
        ASSERT_EQ(made.status, 0) << made.err;

        import(dir, db, "T", "Name\n\"a\"\n\"b\"\n");
        addByRecordset(db, "c");
        import(dir, db, "T", "ID,Name\n10,\"given\"\n,\"d\"\n");  // a larger number moves the counter on
        addByRecordset(db, "e");
        import(dir, db, "T", "ID,Name\n5,\"below\"\n,\"f\"\n");  // a smaller one leaves it
        expectAllReaders(db, "T",
                         "ID,Name\n1,\"a\"\n2,\"b\"\n3,\"c\"\n10,\"given\"\n11,\"d\"\n12,\"e\"\n5,\"below\"\n"
                         "13,\"f\"\n");
        EXPECT_EQ(jettool("check " + shellQuoted(db)).status, 0);
    }
}

// The samples' tables were numbered by Access: the next record gets the
// number after the largest one Access gave.
TEST(JetAutoNumber, TablesMadeByAccessContinueTheirNumbers) {
    ScratchDir dir("autonumber-access");
    const std::string db = copySample(dir, "testUnicodeCompV2003.mdb");
    import(dir, db, "Table", "Unicode\n\"x\"\n\"y\"\n");
    const std::string out = jetExport(db, "Table").out;
    EXPECT_TRUE(out.ends_with("\"\n9,\"x\"\n10,\"y\"\n")) << out;
    EXPECT_EQ(jettool("check " + shellQuoted(db)).status, 0);
}

TEST(JetAutoNumber, OnlyALongColumnCanBeOne) {
    ScratchDir dir("autonumber-bad");
    const std::string schemaPath = dir.file("schema.json");
    const std::pair<const char*, const char*> cases[] = {
        {R"({"tables": [{"name": "T", "columns": [{"name": "a", "type": "text", "autoNumber": true}]}]})",
         "table \"T\", column \"a\": only a long column can be an AutoNumber"},
        {R"({"tables": [{"name": "T", "columns": [{"name": "a", "type": "long", "autoNumber": 1}]}]})",
         "table \"T\", column \"a\": \"autoNumber\" must be true or false"},
    };
    for (const auto& [json, cause] : cases) {
        writeText(schemaPath, json);
        Output r = jettool("create " + shellQuoted(dir.file("x.mdb")) + " " + shellQuoted(schemaPath));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "jettool: " + schemaPath + ": " + cause + "\n");
    }
}

// The largest number an AutoNumber (a Long) holds: the record that would
// need the next one is refused, through each way of writing, and nothing
// of it is written; a number given is still taken.
TEST(JetAutoNumber, TheRecordPastTheLargestLongIsRefused) {
    ScratchDir dir("autonumber-limit");
    writeText(dir.file("schema.json"), kKeyedSchema);
    const std::string db = dir.file("t.mdb");
    ASSERT_EQ(jettool("create " + shellQuoted(db) + " " + shellQuoted(dir.file("schema.json"))).status, 0);
    import(dir, db, "T", "ID,Name\n2147483646,\"a\"\n,\"b\"\n");
    const std::string cause = "column ID: the AutoNumber has reached its largest value, 2147483647";

    writeText(dir.file("rows.csv"), "Name\n\"c\"\n");
    Output imported = jettool("import " + shellQuoted(db) + " T " + shellQuoted(dir.file("rows.csv")));
    EXPECT_EQ(imported.status, 1);
    EXPECT_EQ(imported.err, "jettool: " + db + ": table 'T': " + dir.file("rows.csv") + ": line 2: " + cause + "\n");

    auto opened = jet::Database::open(db, jet::OpenMode::ReadWrite);
    ASSERT_TRUE(opened) << opened.error().message();
    {
        const std::string columns[] = {"Name"};
        auto append = jet::RowAppend::open(**opened, "T", columns);
        ASSERT_TRUE(append) << append.error().message();
        jet::Status added = append->add(std::vector<jet::Value>{jet::Value::text("d")});
        ASSERT_FALSE(added);
        EXPECT_EQ(added.error().kind(), jet::ErrorKind::Usage);
        EXPECT_EQ(added.error().message(), db + ": table 'T': record 1: " + cause);
    }
    {
        auto records = (*opened)->openRecordset("T", jet::LockType::Optimistic);
        ASSERT_TRUE(records) << records.error().message();
        ASSERT_TRUE(records->addNew());
        ASSERT_TRUE(records->setField("Name", jet::Value::text("e")));
        jet::Status stored = records->update();
        ASSERT_FALSE(stored);
        EXPECT_EQ(stored.error().kind(), jet::ErrorKind::Usage);
        EXPECT_EQ(stored.error().message(), db + ": table 'T': Update: " + cause);
        ASSERT_TRUE(records->addNew());
        ASSERT_TRUE(records->setField("ID", jet::Value::longInteger(7)));
        ASSERT_TRUE(records->setField("Name", jet::Value::text("given")));
        stored = records->update();
        EXPECT_TRUE(stored) << stored.error().message();
    }
    ASSERT_TRUE((*opened)->close());
    expectAllReaders(db, "T", "ID,Name\n2147483646,\"a\"\n2147483647,\"b\"\n7,\"given\"\n");
    EXPECT_EQ(jettool("check " + shellQuoted(db)).status, 0);
}

}  // namespace
