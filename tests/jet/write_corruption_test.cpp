// Damaged files on the write paths, as the reading side has them: one field
// of a file made by jettool changed per case, then Delete or AddNew /
// Update through a recordset. Each write is refused with the exact message
// (the first write's check of the table finds most of them, through the
// rows of the pages its free space map lists) and the file is left as it
// was. The first case is the heap overflow once
// found under AddressSanitizer (a long-value page with corrupted slot words,
// reached from Delete while the memo's rows are released).
#include <gtest/gtest.h>

#include <functional>

#include "read/data_page.h"
#include "jet/database.h"
#include "read/page_file.h"
#include "write/mutable_byte_view.h"
#include "write_test_support.h"
#include "read/database_internals.h"

namespace {

using namespace jet_write_test;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kPageSize = 4096;

// A table T (a long, a memo) of three rows whose memos lie on one long-value page.
Bytes memoTable() {
    ScratchDir dir("corrupt-memo");
    writeText(dir.file("schema.json"),
              R"({"tables": [{"name": "T", "columns": [{"name": "n", "type": "long"}, {"name": "m", "type": "memo"}]}]})");
    const std::string db = dir.file("t.mdb");
    EXPECT_EQ(jettool("create " + shellQuoted(db) + " " + shellQuoted(dir.file("schema.json"))).status, 0);
    std::string csv = "n,m\n";
    for (int i = 1; i <= 3; ++i) csv += std::to_string(i) + ",\"" + std::string(1100, static_cast<char>('a' + i)) + "\"\n";
    writeText(dir.file("rows.csv"), csv);
    EXPECT_EQ(jettool("import " + shellQuoted(db) + " T " + shellQuoted(dir.file("rows.csv"))).status, 0);
    std::string text = readText(db);
    return Bytes(text.begin(), text.end());
}

// The first long-value page, or the first data page of a user table.
uint32_t findPage(const Bytes& file, bool longValue) {
    for (uint32_t p = 3; p < file.size() / kPageSize; ++p) {
        const uint8_t* page = file.data() + size_t{p} * kPageSize;
        bool isLval = page[4] == 'L' && page[5] == 'V' && page[6] == 'A' && page[7] == 'L';
        if (page[0] == 0x01 && isLval == longValue && (longValue || page[4] > 6)) return p;
    }
    return 0;
}

struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    std::function<jet::Status(jet::Recordset&)> write;
    std::string message;
};

jet::Status deleteSecond(jet::Recordset& rs) {
    if (jet::Status s = rs.moveNext(); !s) return s;
    return rs.deleteCurrent();
}

jet::Status addOne(jet::Recordset& rs) {  // with a memo that leaves the row
    if (jet::Status s = rs.addNew(); !s) return s;
    if (jet::Status s = rs.setField("m", jet::Value::text(std::string(2000, 'z'))); !s) return s;
    return rs.update();
}

void setU16(Bytes& file, uint32_t page, size_t offset, uint16_t value) {
    jet::MutableByteView(file, "test file").setU16(size_t{page} * kPageSize + offset, value);
}

TEST(JetWriteCorruption, EachDamagedFieldRefusesTheWrite) {
    const Bytes original = memoTable();
    const uint32_t lval = findPage(original, true);
    const uint32_t data = findPage(original, false);
    ASSERT_NE(lval, 0u);
    ASSERT_NE(data, 0u);
    // The table's free-space map: its pointer in the definition, its row.
    auto readable = jet::Database::openMemory(original, "x.mdb");
    ASSERT_TRUE(readable.ok());
    auto def = (*readable)->tableDefinition("T");
    ASSERT_TRUE(def.ok());
    const uint32_t tdef = def->firstPage;
    const uint32_t freeMap = def->freeMap;
    const jet::Page mapPage = jet::DatabaseInternals::pages(**readable).page(freeMap >> 8);
    const size_t freeMapRow = size_t{freeMap >> 8} * kPageSize +
                              jet::DataPage(mapPage, (*readable)->layout()).rowBounds(freeMap & 0xFF).start;
    const std::string lv = std::to_string(lval);
    const std::string dp = std::to_string(data);
    const std::vector<Case> cases = {
        {"long-value slot word past the page (the overflow)",
         [&](Bytes& f) { setU16(f, lval, 14, 0x1F00); }, deleteSecond,
         "x.mdb: table 'T': Delete: row 0 of page " + dp + ", column 'm': row 0 of page " + lv +
             ": bounds 7936 to 4096 lie outside the page's row area (20 to 4096)"},
        {"long-value row count past the page",
         [&](Bytes& f) { setU16(f, lval, 12, 4000); }, deleteSecond,
         "x.mdb: table 'T': Delete: row 0 of page " + dp + ", column 'm': page " + lv +
             ": 4000 row slots do not fit on the page"},
        {"data slot word inside the slot table",
         [&](Bytes& f) { setU16(f, data, 14 + 2, 3); }, deleteSecond,
         "x.mdb: table 'T': Delete: row 1 of page " + dp + ": bounds 3 to 4071 lie outside the page's row area (20 to 4096)"},
        {"free-space map of an unknown type",
         [&](Bytes& f) { f[freeMapRow] = 7; }, addOne,
         "x.mdb: table 'T': Update: table definition at page " + std::to_string(tdef) +
             ": its free space map: row " + std::to_string(freeMap & 0xFF) + " of page " +
             std::to_string(freeMap >> 8) + ": unknown usage map kind 7"},
        {"free-space map row pointer past the file",
         [&](Bytes& f) { jet::MutableByteView(f, "test file").setU32(size_t{tdef} * kPageSize + jet::layoutFor(jet::JetVersion::Jet4).tdefFreeMapOffset, 0x7FFF00); },
         addOne, "x.mdb: table 'T': Update: table definition at page " + std::to_string(tdef) +
                     ": its free space map: page 32767 lies past the end of the file (" +
                     std::to_string(original.size() / kPageSize) + " pages)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes damaged = original;
        c.damage(damaged);
        auto db = jet::Database::openMemory(damaged, "x.mdb", jet::OpenMode::ReadWrite);
        ASSERT_TRUE(db.ok()) << db.error().message();
        auto rs = (*db)->openRecordset("T", jet::LockType::Pessimistic);
        ASSERT_TRUE(rs.ok()) << rs.error().message();
        jet::Status written = c.write(*rs);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().message(), c.message);
        EXPECT_EQ(jet::DatabaseInternals::pages(**db).memoryContent(), damaged) << "the file changed";
    }
}

}  // namespace
