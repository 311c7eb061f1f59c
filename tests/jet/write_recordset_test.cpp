// The recordset's write operations as the record transfer uses them:
// deleting every record of a table one by one, then AddNew / set fields by
// name (without regard to case) / Update. Results are checked in both
// independent readers and in the pages themselves (slot flags, free space,
// row count).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "jet/database.h"
#include "jet/recordset.h"
#include "read/page_file.h"
#include "read/table_scan.h"
#include "write/data_page.h"
#include "write/transaction.h"
#include "write_orders_data.h"
#include "write_test_support.h"
#include "read/database_internals.h"

namespace {

using namespace jet_write_test;

// Opens the file for writing; on failure the EXPECT records the error message and the caller gets
// nullptr, which its ASSERT_TRUE(db) turns into a stopped test.
std::unique_ptr<jet::Database> openWritable(const std::string& path) {
    auto db = jet::Database::open(path, jet::OpenMode::ReadWrite);
    EXPECT_TRUE(db.ok()) << (db.ok() ? "" : db.error().message());
    return db.ok() ? std::move(*db) : nullptr;
}

// Creates an Orders database from kOrdersSchema with the command-line tool. When rows is above
// zero it also imports rows 0 to rows-1 from ordersCsv; with rows 0 the table stays empty, as the
// in-turn test needs.
std::string createOrders(const ScratchDir& dir, int rows) {
    writeText(dir.file("schema.json"), kOrdersSchema);
    const std::string db = dir.file("orders.mdb");
    EXPECT_EQ(jettool("create " + shellQuoted(db) + " " + shellQuoted(dir.file("schema.json"))).status, 0);
    if (rows > 0) {
        writeText(dir.file("rows.csv"), ordersCsv(0, rows));
        EXPECT_EQ(jettool("import " + shellQuoted(db) + " Orders " + shellQuoted(dir.file("rows.csv"))).status, 0);
    }
    return db;
}

// Deletes every record the way the transfer's first phase does.
void deleteAll(jet::Database& db, const std::string& table) {
    // The name is passed as given, so callers rely on openRecordset matching table names without
    // regard to case ("ORDERS" below).
    auto rs = db.openRecordset(table, jet::LockType::Pessimistic);
    ASSERT_TRUE(rs.ok()) << rs.error().message();
    // moveFirst is only called when there is a record; on an empty table the loop never runs and
    // the recordset is just closed.
    if (!rs->eof()) {
        ASSERT_TRUE(rs->moveFirst().ok());
    }
    while (!rs->eof()) {
        // Each deleteCurrent is followed by moveNext, so the pass walks forward over every record
        // once; a failed step stops the helper through ASSERT and leaves the remaining records in
        // place.
        jet::Status deleted = rs->deleteCurrent();
        ASSERT_TRUE(deleted.ok()) << deleted.error().message();
        ASSERT_TRUE(rs->moveNext().ok());
    }
    rs->close();
}

// Reads a little-endian 16-bit value: bytes 0x34, 0x12 at positions at and at+1 give 0x1234.
uint16_t u16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

TEST(JetRecordsetWrite, DeletingEveryRecordEmptiesTheTable) {
    ScratchDir dir("rs-delete-all");
    // 400 rows with their memo and OLE values fill enough data and long-value pages for the counts
    // checked below, which must each exceed 5.
    const std::string path = createOrders(dir, 400);
    auto db = openWritable(path);
    ASSERT_TRUE(db);
    // Passing "ORDERS" for "Orders" also checks that the recordset finds the table without regard
    // to case.
    deleteAll(*db, "ORDERS");
    auto def = db->tableDefinition("Orders");
    ASSERT_TRUE(def.ok());
    // The definition's rowCount must fall with each delete, down to zero.
    EXPECT_EQ(def->rowCount, 0u);
    // Every slot of the table's data pages is marked 0xC000 and its bytes are gone.
    int dataPages = 0;
    for (uint32_t n = 0; n < jet::DatabaseInternals::pages(*db).pageCount(); ++n) {
        jet::Page page = jet::DatabaseInternals::pages(*db).page(n);
        auto b = page.bytes();
        // The loop counts a page as the table's when its first byte is 0x01 and its bytes 4 to 7,
        // read little-endian, equal def->firstPage. The top byte is widened to uint32_t before the
        // shift by 24 so it is not shifted into the sign bit of an int.
        if (b[0] != 0x01 || (b[4] | (b[5] << 8) | (b[6] << 16) | (uint32_t{b[7]} << 24)) != def->firstPage) continue;
        ++dataPages;
        // Bytes 12-13 hold the slot count, and the slot table starts at byte 14 with two bytes per
        // slot.
        uint16_t rows = u16(b, 12);
        for (uint16_t s = 0; s < rows; ++s) EXPECT_EQ(u16(b, 14 + 2 * s) & 0xC000, 0xC000);
        // The free space at bytes 2-3 must be the whole page less the 14-byte header and the slot
        // table, so no row bytes are left counted. With 20 slots this is 4096 - 14 - 40 = 4042.
        EXPECT_EQ(u16(b, 2), 4096 - 14 - 2 * rows);
    }
    EXPECT_GT(dataPages, 5);
    // So is every long-value row that the memos and OLE values used.
    int longValuePages = 0;
    for (uint32_t n = 0; n < jet::DatabaseInternals::pages(*db).pageCount(); ++n) {
        jet::Page page = jet::DatabaseInternals::pages(*db).page(n);
        auto b = page.bytes();
        // Long-value pages are recognised by 'L','V','A','L' in bytes 4 to 7 and are checked
        // whichever table uses them.
        if (b[0] != 0x01 || b[4] != 'L' || b[5] != 'V' || b[6] != 'A' || b[7] != 'L') continue;
        ++longValuePages;
        // Only the slot flags are checked on these pages; n is streamed so a failure names the
        // page.
        for (uint16_t s = 0; s < u16(b, 12); ++s) EXPECT_EQ(u16(b, 14 + 2 * s) & 0xC000, 0xC000) << n;
    }
    EXPECT_GT(longValuePages, 5);
    // The database is closed and released before the outside readers run, so they read the file as
    // it was written.
    ASSERT_TRUE(db->close().ok());
    db.reset();
    const std::string empty = kOrdersHeader;
    // All three readers must return only the header line, which is the whole export of an empty
    // table.
    EXPECT_EQ(jetExport(path, "Orders").out, empty);
    EXPECT_EQ(mdbExport(path, "Orders").out, empty);
    EXPECT_EQ(mdbReader(path, "Orders").out, empty);
}

// Deleting some rows compacts their pages and frees their long values; the
// rows left, long values included, read back unchanged.
TEST(JetRecordsetWrite, DeletingSomeRecordsKeepsTheOthersIntact) {
    ScratchDir dir("rs-delete-some");
    const std::string path = createOrders(dir, 300);
    auto db = openWritable(path);
    ASSERT_TRUE(db);
    {
        auto rs = db->openRecordset("Orders", jet::LockType::Pessimistic);
        ASSERT_TRUE(rs.ok());
        ASSERT_TRUE(rs->moveFirst().ok());
        // i counts the records in the order met. Records 0, 3, 6 and so on are deleted, so 100 of
        // the 300 go and 200 stay.
        for (int i = 0; !rs->eof(); ++i) {
            if (i % 3 == 0) {
                jet::Status deleted = rs->deleteCurrent();
                ASSERT_TRUE(deleted.ok()) << deleted.error().message();
            }
            // moveNext also runs after a delete, stepping from the deleted record to the next
            // stored one.
            ASSERT_TRUE(rs->moveNext().ok());
        }
    }
    EXPECT_EQ(db->tableDefinition("Orders")->rowCount, 200u);
    ASSERT_TRUE(db->close().ok());
    db.reset();
    const std::string all = ordersCsv(0, 300);
    std::string expected = kOrdersHeader;
    size_t at = all.find('\n') + 1;
    for (int i = 0; at < all.size(); ++i) {
        size_t end = all.find('\n', at) + 1;
        if (i % 3 != 0) expected += all.substr(at, end - at);
        at = end;
    }
    EXPECT_TRUE(jetExport(path, "Orders").out == expected);
    EXPECT_TRUE(mdbExport(path, "Orders").out == expected);
    EXPECT_TRUE(mdbReader(path, "Orders").out == expected);
}

TEST(JetRecordsetWrite, AddNewSetsFieldsByNameWithoutRegardToCase) {
    ScratchDir dir("rs-add");
    const std::string path = createOrders(dir, 30);
    auto db = openWritable(path);
    ASSERT_TRUE(db);
    // The 30 imported rows are deleted first, so the export holds only the three rows added here.
    deleteAll(*db, "Orders");
    auto rs = db->openRecordset("Orders", jet::LockType::Optimistic);
    ASSERT_TRUE(rs.ok());
    const std::string memo(6000, 'm');
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(rs->addNew().ok());
        // The names are written in lower, upper and mixed case, and each must still find its
        // column. 36526.5 + i reads back as 2000-01-01 12:00:00 for i = 0 and as 2000-01-03
        // 12:00:00 for i = 2, as the expected lines show.
        EXPECT_TRUE(rs->setField("creationdate", jet::Value::dateTime({36526.5 + i})).ok());
        EXPECT_TRUE(rs->setField("SYMBOL", jet::Value::text("ES" + std::to_string(i))).ok());
        EXPECT_TRUE(rs->setField("qty", jet::Value::text("42")).ok());           // text to long
        EXPECT_TRUE(rs->setField("Price", jet::Value::longInteger(7)).ok());     // long to double
        // -1 goes into isactiveposition and is exported as 1.
        EXPECT_TRUE(rs->setField("isactiveposition", jet::Value::longInteger(-1)).ok());
        EXPECT_TRUE(rs->setField("Amount", jet::Value::real(2.5)).ok());
        // Only the second record gets the 6000-character memo, which the expected line quotes; the
        // others get Null, exported as an empty field.
        EXPECT_TRUE(rs->setField("Note", i == 1 ? jet::Value::text(memo) : jet::Value::null()).ok());
        jet::Status stored = rs->update();
        ASSERT_TRUE(stored.ok()) << stored.error().message();
    }
    rs->close();
    ASSERT_TRUE(db->close().ok());
    db.reset();
    std::string expected = kOrdersHeader;
    for (int i = 0; i < 3; ++i) {
        // Each expected line follows the export's column order: the date, Symbol, the memo or
        // nothing, Qty 42 converted from text, Price 7 converted from a long, 1 from -1, and then
        // Amount as 2.5000.
        expected += "\"2000-01-0" + std::to_string(1 + i) + " 12:00:00\",\"ES" + std::to_string(i) + "\"," +
                    (i == 1 ? "\"" + memo + "\"" : "") + ",42,7,1,,,2.5000,,,,\n";
    }
    EXPECT_EQ(jetExport(path, "Orders").out, expected);
    EXPECT_EQ(mdbExport(path, "Orders").out, expected);
    EXPECT_EQ(mdbReader(path, "Orders").out, expected);
}

// The recordset reads its table page by page while rows are added and
// deleted through it: the rows Update stores are met once, after the stored
// rows, also when they land on a page the pass has not reached yet; a
// deleted row is not met again; RecordCount counts what a pass meets.
TEST(JetRecordsetWrite, PassMeetsAddedRowsOnceAndDeletedRowsNoMore) {
    ScratchDir dir("rs-pass");
    const std::string path = createOrders(dir, 120);
    auto db = openWritable(path);
    ASSERT_TRUE(db);
    // Recordset error messages start with the file path and the table, as the deleted-record
    // message below shows.
    const std::string prefix = path + ": table 'Orders': ";
    auto rs = db->openRecordset("Orders", jet::LockType::Optimistic);
    ASSERT_TRUE(rs.ok()) << rs.error().message();
    // Reads Plain of the current record; every pass and every position check goes through it.
    auto plain = [&rs] { return rs->field("Plain")->asText(); };
    // A full pass from moveFirst to eof that collects Plain in the order the records are met.
    auto pass = [&] {
        std::vector<std::string> met;
        EXPECT_TRUE(rs->moveFirst().ok());
        while (!rs->eof()) {
            met.push_back(plain());
            EXPECT_TRUE(rs->moveNext().ok());
        }
        return met;
    };
    // Moves to the first record whose Plain equals wanted. The ASSERTs inside the lambda only
    // return from the lambda, so a record that is not found is reported without stopping the test
    // at that point.
    auto moveTo = [&](const std::string& wanted) {
        ASSERT_TRUE(rs->moveFirst().ok());
        while (!rs->eof() && plain() != wanted) ASSERT_TRUE(rs->moveNext().ok());
        ASSERT_FALSE(rs->eof()) << wanted;
    };
    std::vector<std::string> expected;
    for (int i = 0; i < 120; ++i) expected.push_back("plain " + std::to_string(i));

    // A newly opened recordset stands on its first record before any move.
    ASSERT_EQ(plain(), "plain 0");
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(rs->addNew().ok());
        ASSERT_TRUE(rs->setField("Plain", jet::Value::text("added " + std::to_string(i))).ok());
        jet::Status stored = rs->update();
        ASSERT_TRUE(stored.ok()) << stored.error().message();
        expected.push_back("added " + std::to_string(i));
    }
    // Continuing from here without moveFirst must meet the 120 imported rows and then the three
    // added ones, each once.
    EXPECT_EQ(plain(), "plain 0");  // Update leaves the position where it was
    std::vector<std::string> met;
    while (!rs->eof()) {
        met.push_back(plain());
        ASSERT_TRUE(rs->moveNext().ok());
    }
    EXPECT_EQ(met, expected);
    EXPECT_EQ(pass(), expected);
    // 120 imported rows plus 3 added rows give 123.
    EXPECT_EQ(rs->recordCount().value(), 123u);

    // One imported row and one added row are deleted.
    for (const std::string gone : {"plain 5", "added 1"}) {
        moveTo(gone);
        ASSERT_TRUE(rs->deleteCurrent().ok());
        // After deleteCurrent the position stays on the deleted record, so reading a field fails
        // until moveNext.
        EXPECT_EQ(rs->field("Plain").error().message(),
                  prefix + "field 'Plain': the current record has been deleted");
        ASSERT_TRUE(rs->moveNext().ok());
        expected.erase(std::find(expected.begin(), expected.end(), gone));
    }
    EXPECT_EQ(pass(), expected);
    // 123 - 2 = 121.
    EXPECT_EQ(rs->recordCount().value(), 121u);
    rs->close();
    ASSERT_TRUE(db->close().ok());
}

TEST(JetRecordsetWrite, DeleteInTablesMadeByAccess) {
    ScratchDir dir("rs-delete-access");
    const std::string del = copySample(dir, "delTestV2000.mdb");
    {
        auto db = openWritable(del);
        ASSERT_TRUE(db);
        auto rs = db->openRecordset("Table", jet::LockType::Pessimistic);
        ASSERT_TRUE(rs.ok());
        ASSERT_TRUE(rs->moveFirst().ok());
        // Deleting the first record must leave only the second one, "v","u", in each reader's
        // output.
        ASSERT_TRUE(rs->deleteCurrent().ok());
        ASSERT_TRUE(db->close().ok());
    }
    for (const Output& r : {jetExport(del, "Table"), mdbExport(del, "Table"), mdbReader(del, "Table")}) {
        EXPECT_EQ(r.out, "a,b\n\"v\",\"u\"\n");
    }

    // A row that Access moved to another page: its pointer slot goes too.
    const std::string moved = copySample(dir, "overflowTestV2000.mdb");
    {
        auto db = openWritable(moved);
        ASSERT_TRUE(db);
        auto rs = db->openRecordset("Table1", jet::LockType::Pessimistic);
        ASSERT_TRUE(rs.ok());
        ASSERT_TRUE(rs->moveFirst().ok());
        // Null is tested first, so asText runs only on a stored text.
        auto isRow3 = [&rs] {
            jet::Value v = *rs->field("data3");
            return !v.isNull() && v.asText() == "row3col3";
        };
        while (!rs->eof() && !isRow3()) {
            ASSERT_TRUE(rs->moveNext().ok());
        }
        // Makes sure row3 was found before anything is deleted.
        ASSERT_FALSE(rs->eof());
        ASSERT_TRUE(rs->deleteCurrent().ok());
        ASSERT_TRUE(db->close().ok());
    }
    // The six remaining rows, in the order each reader returns them, with row5 last; row3 is gone.
    const std::string rest =
        "data1,data3,data4,data5,data6,data7,data8,data9,data10\n"
        "\"row1col1\",,,,,,,,\n\"row2col1\",\"row2col3\",,,,,,,\n\"row4col1\",\"row4col2\",,,,,,,\n"
        ",\"row6col2\",\"row6col3\",,,,,,\n\"row7col1\",,,,,\"row7col7\",,,\n,\"row5col2\",,,,,,,\n";
    for (const Output& r : {jetExport(moved, "Table1"), mdbExport(moved, "Table1"), mdbReader(moved, "Table1")}) {
        EXPECT_EQ(r.out, rest);
    }
    // Opened again without ReadWrite, the definition must count 6 rows.
    auto db = jet::Database::open(moved);
    ASSERT_TRUE(db.ok());
    EXPECT_EQ((*db)->tableDefinition("Table1")->rowCount, 6u);
}

// Moves a row as Access does when an update makes it too long for its page:
// its bytes go to a new slot of another page (flagged 0x8000), and its
// first slot keeps a pointer to them (flagged 0x4000). The index entries
// still name the first slot.
void moveRowToPage(jet::Database& db, jet::RowLocation from, uint32_t toPage) {
    const jet::FormatLayout& layout = db.layout();
    jet::wr::WriteTransaction tx(jet::DatabaseInternals::pages(db), layout);
    jet::DataPage rows(tx.read(from.page), layout);
    // The row's bytes are copied into a vector before any page is modified; addRow then stores
    // this copy on toPage.
    const auto bytes = rows.row(from.slot).all();
    const std::vector<uint8_t> row(bytes.begin(), bytes.end());
    // When toPage has no room, addRow returns no slot, and the ASSERT leaves the function before
    // commit.
    const auto slot = jet::wr::addRow(tx.modify(toPage), layout, row);
    ASSERT_TRUE(slot);
    // rowPointer packs the new location into 32 bits, which are stored little-endian as the four
    // bytes of the first slot's row. For example, pointer 0x00000A03 gives the bytes 03 0A 00 00.
    const uint32_t pointer = jet::wr::rowPointer(toPage, *slot);
    const std::vector<uint8_t> pointerRow = {static_cast<uint8_t>(pointer), static_cast<uint8_t>(pointer >> 8),
                                             static_cast<uint8_t>(pointer >> 16), static_cast<uint8_t>(pointer >> 24)};
    ASSERT_TRUE(jet::wr::replaceRow(tx.modify(from.page), layout, from.slot, pointerRow));
    // ORs bits into a slot's 16-bit entry, found at dataFirstSlotOffset plus two bytes per slot,
    // and keeps the entry's other bits.
    auto flag = [&](uint32_t page, uint16_t at, uint16_t bits) {
        jet::wr::MutablePage changed = tx.modify(page);
        const uint32_t offset = layout.dataFirstSlotOffset + 2u * at;
        changed.bytes().setU16(offset, static_cast<uint16_t>(changed.view().u16(offset) | bits));
    };
    flag(toPage, *slot, jet::row_slot::kMovedOrDeletedFlag);
    flag(from.page, from.slot, jet::row_slot::kLookupFlag);
    // Every change goes through tx and reaches the file at commit.
    tx.commit();
}

TEST(JetRecordsetWrite, DeletingAMovedRowRemovesItsIndexEntries) {
    ScratchDir dir("rs-delete-moved-indexed");
    writeText(dir.file("schema.json"), R"({"tables": [{"name": "T", "columns": [{"name": "ID", "type": "long"},
      {"name": "Name", "type": "text", "size": 255}], "primaryKey": ["ID"],
      "indexes": [{"name": "ByName", "columns": ["Name"]}]}]})");
    const std::string db = dir.file("t.mdb");
    ASSERT_EQ(jettool("create " + shellQuoted(db) + " " + shellQuoted(dir.file("schema.json"))).status, 0);
    std::string csv = "ID,Name\n";
    std::vector<std::string> rows;
    for (int id = 1; id <= 40; ++id) {
        // Each Name is 200 copies of one letter chosen by id % 26 (id 1 gives 'b'). The 40 rows
        // then span more than one page, which the ASSERT_NE below requires.
        const std::string line = std::to_string(id) + ",\"" + std::string(200, static_cast<char>('a' + id % 26)) + "\"";
        csv += line + "\n";
        // ID 1 is left out of the expected rows because it is the row deleted later.
        if (id != 1) rows.push_back(line);
    }
    writeText(dir.file("rows.csv"), csv);
    ASSERT_EQ(jettool("import " + shellQuoted(db) + " T " + shellQuoted(dir.file("rows.csv"))).status, 0);
    {
        auto opened = openWritable(db);
        ASSERT_TRUE(opened);
        auto def = opened->tableDefinition("T");
        ASSERT_TRUE(def);
        // The scan walks the table in stored order: the first location is ID 1's, and the last is
        // on the last page used.
        jet::TableScan scan(jet::DatabaseInternals::pages(*opened), opened->layout(), *def);
        ASSERT_TRUE(scan.next());
        const jet::RowLocation first = scan.location();  // ID 1
        jet::RowLocation last = first;
        while (scan.next()) last = scan.location();
        ASSERT_NE(first.page, last.page);
        moveRowToPage(*opened, first, last.page);
        ASSERT_TRUE(opened->close());
    }
    // check must pass on the moved row before the delete, so the later check judges only the
    // delete.
    Output checked = jettool("check " + shellQuoted(db));
    ASSERT_EQ(checked.status, 0) << checked.out;  // the fixture is a table as Access leaves it

    {
        auto opened = openWritable(db);
        ASSERT_TRUE(opened);
        auto rs = opened->openRecordset("T", jet::LockType::Pessimistic);
        ASSERT_TRUE(rs);
        while (!rs->eof() && rs->field("ID")->asLong() != 1) ASSERT_TRUE(rs->moveNext());
        ASSERT_FALSE(rs->eof());
        ASSERT_TRUE(rs->deleteCurrent());
        ASSERT_TRUE(opened->close());
    }
    checked = jettool("check " + shellQuoted(db));
    EXPECT_EQ(checked.status, 0) << checked.out;
    // check must print nothing, which includes no index entry left naming the deleted row.
    EXPECT_EQ(checked.out, "");
    expectReadersReadRows(db, "T", rows);
}

// Two recordsets adding to one table in turn: each Update takes a page
// with room that the other one may have filled meanwhile, so it looks
// again; the table then has the pages one recordset adding the same rows
// would have made, and every row.
TEST(JetRecordsetWrite, RecordsetsAddingInTurnFillThePagesOneWould) {
    constexpr int kRows = 160;  // about ten data pages of these rows
    // With inTurn false every row goes through first. With inTurn true, rows with odd i go through
    // second, so the two recordsets alternate row by row.
    auto addRows = [](jet::Database& db, bool inTurn) {
        auto first = db.openRecordset("Orders", jet::LockType::Optimistic);
        auto second = db.openRecordset("Orders", jet::LockType::Optimistic);
        ASSERT_TRUE(first.ok() && second.ok());
        for (int i = 0; i < kRows; ++i) {
            jet::Recordset& rs = inTurn && i % 2 == 1 ? *second : *first;
            ASSERT_TRUE(rs.addNew().ok());
            ASSERT_TRUE(rs.setField("Qty", jet::Value::longInteger(i)).ok());
            // 200 characters per Plain make the rows large enough that 160 of them fill several
            // pages.
            ASSERT_TRUE(rs.setField("Plain", jet::Value::text(std::string(200, static_cast<char>('a' + i % 26)))).ok());
            jet::Status stored = rs.update();
            ASSERT_TRUE(stored.ok()) << stored.error().message();
        }
    };
    ScratchDir oneDir("rs-one");
    ScratchDir twoDir("rs-two");
    const std::string one = createOrders(oneDir, 0);
    const std::string two = createOrders(twoDir, 0);
    for (const auto& [path, inTurn] : {std::pair{one, false}, std::pair{two, true}}) {
        auto db = openWritable(path);
        ASSERT_TRUE(db);
        addRows(*db, inTurn);
        ASSERT_TRUE(db->close().ok());
    }
    // Equal file sizes show that both ways used the same number of pages.
    EXPECT_EQ(std::filesystem::file_size(two), std::filesystem::file_size(one));
    const Output exported = jetExport(two, "Orders");
    // firstDifference returns "" when the two exports match.
    EXPECT_EQ(firstDifference(jetExport(one, "Orders").out, exported.out), "");
    // kRows data lines plus the header line.
    EXPECT_EQ(std::count(exported.out.begin(), exported.out.end(), '\n'), kRows + 1);
    EXPECT_EQ(jettool("check " + shellQuoted(two)).status, 0);
    auto reopened = jet::Database::open(two);
    ASSERT_TRUE(reopened.ok());
    EXPECT_EQ((*reopened)->tableDefinition("Orders")->rowCount, static_cast<uint32_t>(kRows));
}

TEST(JetRecordsetWrite, Errors) {
    ScratchDir dir("rs-errors");
    const std::string path = createOrders(dir, 2);
    auto db = openWritable(path);
    ASSERT_TRUE(db);
    const std::string prefix = path + ": table 'Orders': ";

    // A ReadOnly recordset refuses both Delete and AddNew, each with its own message.
    auto readOnly = db->openRecordset("Orders", jet::LockType::ReadOnly);
    ASSERT_TRUE(readOnly.ok());
    EXPECT_EQ(readOnly->deleteCurrent().error().message(), prefix + "Delete: the recordset is read-only");
    EXPECT_EQ(readOnly->addNew().error().message(), prefix + "AddNew: the recordset is read-only");

    auto rs = db->openRecordset("Orders", jet::LockType::Optimistic);
    ASSERT_TRUE(rs.ok());
    // setField and update are both refused before addNew.
    EXPECT_EQ(rs->setField("Qty", jet::Value::longInteger(1)).error().message(),
              prefix + "setting field 'Qty': no record being added (AddNew first)");
    EXPECT_EQ(rs->update().error().message(), prefix + "Update: no record being added (AddNew first)");
    ASSERT_TRUE(rs->addNew().ok());
    EXPECT_EQ(rs->setField("Nope", jet::Value::longInteger(1)).error().message(),
              prefix + "setting field 'Nope': no such column");
    // Tiny is a Byte column; setField refuses 300 as out of its range.
    EXPECT_EQ(rs->setField("Tiny", jet::Value::longInteger(300)).error().message(),
              prefix + "setting field 'Tiny': column Tiny: cannot store a Long value in a Byte column: out of range");
    // The 21-character text passes setField; only update checks it against Symbol's length of 20.
    EXPECT_EQ(rs->setField("Symbol", jet::Value::text(std::string(21, 'x'))).ok(), true);
    EXPECT_EQ(rs->update().error().message(),
              prefix + "Update: column Symbol: a text of 21 characters is longer than the column's 20");

    // After the refused update the recordset can still move and delete.
    ASSERT_TRUE(rs->moveFirst().ok());
    ASSERT_TRUE(rs->deleteCurrent().ok());
    // A second delete of the same record is refused.
    EXPECT_EQ(rs->deleteCurrent().error().message(), prefix + "Delete: the current record is already deleted");
    ASSERT_TRUE(db->close().ok());

    // A table with an index (Access-made): Delete and Update keep it current.
    const std::string indexed = copySample(dir, "compIndexTestV2000.mdb");
    auto idb = openWritable(indexed);
    ASSERT_TRUE(idb);
    auto irs = idb->openRecordset("Table1", jet::LockType::Pessimistic);
    ASSERT_TRUE(irs.ok());
    ASSERT_TRUE(irs->moveFirst().ok());
    // Delete and AddNew on an indexed table, after which check must pass with no output.
    EXPECT_TRUE(irs->deleteCurrent().ok());
    ASSERT_TRUE(irs->addNew().ok());
    ASSERT_TRUE(irs->setField("CD_AGENTE", jet::Value::longInteger(77)).ok());
    EXPECT_TRUE(irs->update().ok());
    ASSERT_TRUE(idb->close().ok());
    Output check = jettool("check " + shellQuoted(indexed));
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.out, "");
}

}  // namespace
