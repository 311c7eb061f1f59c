// The typed append: values go in exactly as given (no text between), in
// one transaction with the import's index upkeep; a refused record leaves
// the file as it was, with an Error of the right kind.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>

#include "jet/create_database.h"
#include "jet/database.h"
#include "jet/row_append.h"
#include "test_support/link_count.h"
#include "write_test_support.h"

namespace {

using namespace jet_write_test;
using jet::Value;

// Table T has an AutoNumber ID, one column for each value type under test, PrimaryKey on ID and
// ByRef on Ref; the refusal test shows that ByRef refuses a Ref value that is already stored.
jet::DatabaseSchema valuesSchema() {
    jet::DatabaseSchema schema;
    jet::ColumnSchema id{"ID", jet::ColumnType::Long, 0};
    id.autoNumber = true;
    schema.tables.push_back({"T",
                             {id,
                              {"When", jet::ColumnType::DateTime, 0},
                              {"Close", jet::ColumnType::Double, 0},
                              {"Risk", jet::ColumnType::Single, 0},
                              {"Active", jet::ColumnType::Boolean, 0},
                              {"Symbol", jet::ColumnType::Text, 20},
                              {"Price", jet::ColumnType::Currency, 0},
                              {"Ref", jet::ColumnType::Long, 0}},
                             {{"PrimaryKey", {"ID"}, true, true}, {"ByRef", {"Ref"}, true, false}}});
    return schema;
}

// ID is left out so the AutoNumber fills it; the values of each record follow this order.
const std::vector<std::string> kColumns = {"When", "Close", "Risk", "Active", "Symbol", "Price", "Ref"};

// Compares floating values by bit pattern, so NaN matches NaN and infinities, denormals and
// fractions must come back bit for bit; a Single's 32 bits are widened to 64.
std::uint64_t bitsOf(const Value& value) {
    if (value.kind() == Value::Kind::DateTime) return std::bit_cast<std::uint64_t>(value.asDateTime().days);
    if (value.kind() == Value::Kind::Single) return std::bit_cast<std::uint32_t>(value.asSingle());
    return std::bit_cast<std::uint64_t>(value.asDouble());
}

// Opens read-only and returns every record of T as the values of all its columns, with ID first.
std::vector<std::vector<Value>> readAll(const std::string& db) {
    auto opened = jet::Database::open(db);
    EXPECT_TRUE(opened) << opened.error().message();
    auto records = (*opened)->openRecordset("T");
    std::vector<std::vector<Value>> rows;
    while (!records->eof()) {
        rows.push_back(*records->currentValues());
        EXPECT_TRUE(records->moveNext());
    }
    return rows;
}

TEST(JetRowAppend, ValuesGoInExactlyAsGiven) {
    ScratchDir dir("row-append");
    const std::string db = dir.file("t.mdb");
    ASSERT_TRUE(jet::createDatabase(db, valuesSchema()));
    const double inf = std::numeric_limits<double>::infinity();
    const double fraction = 39521.0 + 0.123456789;  // a time with a fraction of a second
    const double earliest = -657434.0;              // 1 January 100
    // 86399/86400 of a day is 23:59:59 on that day.
    const double latest = 2958465.0 + 86399.0 / 86400.0;
    // Quiet NaN, infinities, a denormal float, an empty text and a non-ASCII text each have to
    // come back unchanged.
    const std::vector<std::vector<Value>> given = {
        {Value::dateTime({fraction}), Value::real(std::numeric_limits<double>::quiet_NaN()),
         Value::single(-std::numeric_limits<float>::infinity()), Value::boolean(true), Value::text("IBM"),
         Value::currency({123456789}), Value::longInteger(1)},
        {Value::dateTime({earliest}), Value::real(inf), Value::single(0.1f), Value::boolean(false),
         Value::text(""), Value::currency({-1}), Value::longInteger(2)},
        {Value::dateTime({latest}), Value::real(-inf), Value::single(std::numeric_limits<float>::denorm_min()),
         Value::boolean(true), Value::text("Zürich"), Value::currency({0}), Value::longInteger(3)},
        {Value(), Value(), Value(), Value(), Value(), Value(), Value()},  // a Null in every column
    };
    {
        auto database = jet::Database::open(db, jet::OpenMode::ReadWrite);
        ASSERT_TRUE(database);
        // "t" names table "T", so open matches table names without regard to case.
        auto append = jet::RowAppend::open(**database, "t", kColumns);
        ASSERT_TRUE(append) << append.error().message();
        for (const auto& row : given) ASSERT_TRUE(append->add(row));
        // commit returns the number of records stored, here 4.
        auto stored = append->commit();
        ASSERT_TRUE(stored) << stored.error().message();
        EXPECT_EQ(*stored, 4u);
        ASSERT_TRUE((*database)->close());
    }
    const auto rows = readAll(db);
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE("record " + std::to_string(r + 1));
        // The AutoNumber starts at 1 and rises by one per record, so record r+1 gets r+1.
        EXPECT_EQ(rows[r][0], Value::longInteger(static_cast<int32_t>(r + 1)));  // the AutoNumber
        for (std::size_t c = 0; c < kColumns.size(); ++c) {
            const Value& want = given[r][c];
            const Value& got = rows[r][c + 1];
            // A Null given to the Yes/No column reads back as false.
            if (kColumns[c] == "Active" && want.isNull()) {
                EXPECT_EQ(got, Value::boolean(false));  // a Yes/No is never Null
            } else if (!want.isNull() && (want.kind() == Value::Kind::DateTime || want.kind() == Value::Kind::Double ||
                                          want.kind() == Value::Kind::Single)) {
                ASSERT_EQ(got.kind(), want.kind()) << kColumns[c];
                EXPECT_EQ(bitsOf(got), bitsOf(want)) << kColumns[c];
            } else {
                EXPECT_EQ(got, want) << kColumns[c];
            }
        }
    }
    EXPECT_EQ(jettool("check " + shellQuoted(db)).status, 0);
}

// A refused record ends the append: the file stays as it was, and the
// Error says what kind of refusal it is.
TEST(JetRowAppend, ARefusedRecordLeavesTheFileAsItWas) {
    ScratchDir dir("row-append-refused");
    const std::string db = dir.file("t.mdb");
    ASSERT_TRUE(jet::createDatabase(db, valuesSchema()));
    // Builds a record with Symbol at index 4 and Ref at index 6, matching kColumns; all other
    // columns are Null.
    auto record = [](Value ref, Value symbol = Value::text("x")) {
        return std::vector<Value>{Value(), Value(), Value(), Value(), std::move(symbol), Value(), std::move(ref)};
    };
    struct Case {
        const char* name;
        std::vector<Value> second;
        jet::ErrorKind kind;
        std::string cause;
        std::string index;
        std::string value;
    };
    // The text-length case uses Ref 8, so only the length can cause the refusal.
    const Case cases[] = {
        {"a key already held", record(Value::longInteger(7)), jet::ErrorKind::Constraint,
         "index 'ByRef' is unique and already holds 7", "ByRef", "7"},
        {"a text too long", record(Value::longInteger(8), Value::text(std::string(21, 'a'))), jet::ErrorKind::Usage,
         "column Symbol: a text of 21 characters is longer than the column's 20", "", ""},
        {"a value of no number", record(Value::text("seven")), jet::ErrorKind::Usage,
         "column Ref: cannot store a Text value in a Long column: not a number", "", ""},
    };
    const auto before = readText(db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens the file again, starting from the unchanged file that the previous case
        // left.
        auto database = jet::Database::open(db, jet::OpenMode::ReadWrite);
        ASSERT_TRUE(database);
        auto append = jet::RowAppend::open(**database, "T", kColumns);
        ASSERT_TRUE(append);
        // Record 1, with Ref 7, always succeeds, so the refused record is "record 2" in every
        // case.
        ASSERT_TRUE(append->add(record(Value::longInteger(7))));
        const jet::Status refused = append->add(c.second);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind(), c.kind);
        EXPECT_EQ(refused.error().file(), db);
        EXPECT_EQ(refused.error().where(), "table 'T': record 2");
        EXPECT_EQ(refused.error().cause(), c.cause);
        EXPECT_EQ(refused.error().index(), c.index);
        EXPECT_EQ(refused.error().value(), c.value);
        // After a refusal commit fails too, and once closed the file must be byte for byte as it
        // was.
        EXPECT_FALSE(append->commit());
        ASSERT_TRUE((*database)->close());
        EXPECT_EQ(readText(db), before);
    }
}

TEST(JetRowAppend, OpenRefusesWhatCannotBeWritten) {
    ScratchDir dir("row-append-open");
    const std::string db = dir.file("t.mdb");
    ASSERT_TRUE(jet::createDatabase(db, valuesSchema()));
    // The default open is read-only, which RowAppend::open refuses.
    auto readOnly = jet::Database::open(db);
    ASSERT_TRUE(readOnly);
    auto refused = jet::RowAppend::open(**readOnly, "T", kColumns);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), jet::ErrorKind::Usage);
    EXPECT_EQ(refused.error().message(), db + ": table 'T': the database is open read-only");

    auto writable = jet::Database::open(db, jet::OpenMode::ReadWrite);
    ASSERT_TRUE(writable);
    // Only the unknown column, 'Nowhere', is named in the message.
    const std::vector<std::string> unknown = {"When", "Nowhere"};
    auto noColumn = jet::RowAppend::open(**writable, "T", unknown);
    ASSERT_FALSE(noColumn);
    EXPECT_EQ(noColumn.error().message(), db + ": table 'T': no column 'Nowhere'");
    auto noTable = jet::RowAppend::open(**writable, "U", kColumns);
    ASSERT_FALSE(noTable);
    EXPECT_EQ(noTable.error().kind(), jet::ErrorKind::Usage);
    EXPECT_EQ(noTable.error().message(), db + ": no table named 'U'");
}

// Every writer gives a file with a second name a content of its own first:
// the other name keeps the old content.
TEST(JetSecondName, WritesLeaveTheOtherNameUnchanged) {
    ScratchDir dir("second-name");
    const std::string db = copySample(dir, "delTestV2000.mdb");
    const std::string other = dir.file("other.mdb");
    // other is a hard link to db, so the two names share one content until a writer gives db its
    // own.
    std::filesystem::create_hard_link(db, other);
    const auto before = readText(other);

    writeText(dir.file("rows.csv"), "a,b\n\"new\",\"row\"\n");
    Output imported = jettool("import " + shellQuoted(db) + " Table " + shellQuoted(dir.file("rows.csv")));
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(readText(other), before);
    // A link count of 1 shows that db now names a different file from other.
    EXPECT_EQ(testsupport::linkCount(db), 1u);
    expectAllReaders(db, "Table", "a,b\n\"z\",\"y\"\n\"v\",\"u\"\n\"new\",\"row\"\n");

    // A recordset's writes through the engine's own open.
    std::filesystem::remove(other);
    // The link is made again, so the recordset's write also starts from a shared file.
    std::filesystem::create_hard_link(db, other);
    const auto linked = readText(other);
    auto database = jet::Database::open(db, jet::OpenMode::ReadWrite);
    ASSERT_TRUE(database);
    auto records = (*database)->openRecordset("Table", jet::LockType::Optimistic);
    ASSERT_TRUE(records);
    // The recordset deletes the record it stands on just after opening, which is the first one.
    ASSERT_TRUE(records->deleteCurrent());
    ASSERT_TRUE((*database)->close());
    EXPECT_EQ(readText(other), linked);
    // db changed while other kept the linked content.
    EXPECT_NE(readText(db), linked);
}

}  // namespace
