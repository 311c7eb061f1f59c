// The kind of each error the writing side returns: Usage for what the
// caller asked that cannot be done (a file opened read-only included),
// Damage for a file that contradicts the format; and a long-value map
// pointer 0, which Access writes for a map that has never held a page,
// taken as no map.
#include <gtest/gtest.h>

#include <functional>

#include "jet/add_tables.h"
#include "jet/database.h"
#include "jet/row_append.h"
#include "write_test_support.h"

namespace {

using namespace jet_write_test;
using Bytes = std::vector<uint8_t>;

// The size of a page in these samples, used to turn a page number into a file offset: page 2
// starts at byte 2 * 4096 = 8192.
constexpr size_t kPageSize = 4096;

// The file name "schema.json" is what parse error messages report. A parse failure is recorded as
// a test failure here, not returned.
jet::DatabaseSchema schemaOf(const std::string& json) {
    auto schema = jet::parseSchemaJson(json, "schema.json");
    EXPECT_TRUE(schema) << schema.error().message();
    return *schema;
}

const char* kNewTable = R"({"tables": [{"name": "New", "columns": [{"name": "x", "type": "long"}]}]})";

// Adds a table New with one long column, the action shared by two of the cases.
jet::Status addNewTable(jet::Database& db) { return jet::addTables(db, schemaOf(kNewTable), 40000); }

// Opens Table1 for writing and deletes the record the recordset stands on. An error from opening
// the recordset is returned as the status.
jet::Status deleteFirst(jet::Database& db) {
    auto records = db.openRecordset("Table1", jet::LockType::Optimistic);
    if (!records) return records.error();
    return records->deleteCurrent();
}

// Each case reads its sample from disk, changes the bytes in memory, and opens them under the name
// "x.mdb". Every expected message therefore begins "x.mdb:", and no case touches the sample file
// itself.
TEST(JetErrorKinds, EachFailureHasTheKindOfItsCause) {
    const struct {
        const char* name;
        const char* sample;
        jet::OpenMode mode;
        std::function<void(Bytes&)> change;
        std::function<jet::Status(jet::Database&)> action;
        jet::ErrorKind kind;
        std::string message;
    } cases[] = {
        {"tables added to a file open read-only", "empty2003.mdb", jet::OpenMode::ReadOnly, [](Bytes&) {},
         addNewTable, jet::ErrorKind::Usage, "x.mdb: cannot add the tables: the database is open read-only"},
        {"tables of an invalid schema", "empty2003.mdb", jet::OpenMode::ReadWrite, [](Bytes&) {},
         [](jet::Database& db) {
             jet::DatabaseSchema twice;
             // "New" and "NEW" differ only in case, and the error names the second. Table names
             // are therefore compared without regard to case.
             twice.tables = {{"New", {{"x", jet::ColumnType::Long}}}, {"NEW", {{"y", jet::ColumnType::Long}}}};
             return jet::addTables(db, twice, 40000);
         },
         jet::ErrorKind::Usage, "x.mdb: cannot add the tables: the table name \"NEW\" appears twice"},
        {"a table of a name the catalog holds", "testV2000.mdb", jet::OpenMode::ReadWrite, [](Bytes&) {},
         [](jet::Database& db) {
             // "table2" clashes with the catalog's "Table2" only when case is ignored. The message
             // names both spellings.
             return jet::addTables(
                 db, schemaOf(R"({"tables": [{"name": "table2", "columns": [{"name": "x", "type": "long"}]}]})"), 40000);
         },
         jet::ErrorKind::Usage,
         "x.mdb: cannot add the tables: table 'table2': the catalog already holds an object named 'Table2'"},
        {"tables added to a file whose catalog is damaged", "empty2003.mdb", jet::OpenMode::ReadWrite,
         [](Bytes& b) { b[2 * kPageSize] = 0x01; }, addNewTable, jet::ErrorKind::Damage,
         "x.mdb: cannot add the tables: catalog (MSysObjects): page 2 is not a table definition page (type 1)"},
        {"a record deleted in a file open read-only", "testV2000.mdb", jet::OpenMode::ReadOnly, [](Bytes&) {},
         deleteFirst, jet::ErrorKind::Usage, "x.mdb: table 'Table1': Delete: the file is open read-only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = readText(samplePath(c.sample));
        Bytes bytes(file.begin(), file.end());
        // The change is made before opening, so the database sees the altered bytes from its first
        // read.
        c.change(bytes);
        auto db = jet::Database::openMemory(std::move(bytes), "x.mdb", c.mode);
        ASSERT_TRUE(db) << db.error().message();
        // `db` holds a pointer to the database, hence the double dereference.
        jet::Status status = c.action(**db);
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().kind(), c.kind);
        EXPECT_EQ(status.error().message(), c.message);
    }
}

// Access writes a long-value map pointer 0 for a memo or OLE column whose
// map has never held a page: a long value stored then has no map to enter.
TEST(JetErrorKinds, ALongValueMapPointerZeroIsNoMap) {
    ScratchDir dir("long-value-map-zero");
    writeText(dir.file("schema.json"),
              R"({"tables": [{"name": "T", "columns": [{"name": "n", "type": "long"}, {"name": "m", "type": "memo"}]}]})");
    const std::string db = dir.file("t.mdb");
    ASSERT_EQ(jettool("create " + shellQuoted(db) + " " + shellQuoted(dir.file("schema.json"))).status, 0);
    std::string file = readText(db);
    {
        auto opened = jet::Database::open(db);
        ASSERT_TRUE(opened);
        auto def = (*opened)->tableDefinition("T");
        ASSERT_TRUE(def);
        ASSERT_EQ(def->pages.size(), 1u);
        // The table's map records start at its first page plus longValueMapsOffset. For example, a
        // first page of 3 puts them at 3 * 4096 + longValueMapsOffset.
        const size_t record = size_t{def->firstPage} * kPageSize + def->longValueMapsOffset;
        ASSERT_EQ(file[record], 1) << "the memo column's record";
        // Four zero bytes at both map pointers give a pointer of 0 for the used map and for the
        // free map. This is the form the test treats as no map.
        for (uint32_t offset : {jet::long_value_maps::kUsedMapOffset, jet::long_value_maps::kFreeMapOffset}) {
            std::fill_n(file.begin() + static_cast<std::ptrdiff_t>(record + offset), 4, '\0');
        }
    }
    // The bytes are written back only after the read-only database above has gone out of scope.
    writeText(db, file);

    // 5000 characters do not fit in a row. The value must go on a long-value page, so it is stored
    // with no map to enter.
    const std::string memo(5000, 'm');  // longer than a row takes: on a long-value page
    {
        auto opened = jet::Database::open(db, jet::OpenMode::ReadWrite);
        ASSERT_TRUE(opened);
        const std::string columns[] = {"n", "m"};
        auto append = jet::RowAppend::open(**opened, "T", columns);
        ASSERT_TRUE(append) << append.error().message();
        jet::Status added = append->add(std::vector<jet::Value>{jet::Value::longInteger(1), jet::Value::text(memo)});
        ASSERT_TRUE(added) << added.error().message();
        auto committed = append->commit();
        ASSERT_TRUE(committed) << committed.error().message();
        // close() must succeed before the readers open the file.
        ASSERT_TRUE((*opened)->close());
    }
    // Every reader must see the row and the whole memo. `jettool check` must then find the file
    // consistent.
    expectAllReaders(db, "T", "n,m\n1,\"" + memo + "\"\n");
    Output checked = jettool("check " + shellQuoted(db));
    EXPECT_EQ(checked.status, 0) << checked.out;
}

}  // namespace
