// Appends into a damaged file: a file cut short, or one whose pages on the
// append's path (the table's definition, its usage maps, the data page the
// rows go onto, its index roots, the file's map of free pages) are
// damaged. jettool import and the typed append are refused with a Damage
// error that names the table and the cause, and the file keeps every byte.
#include <gtest/gtest.h>

#include <functional>

#include "jet/database.h"
#include "jet/row_append.h"
#include "read/data_page.h"
#include "read/database_internals.h"
#include "write_test_support.h"

namespace {

using namespace jet_write_test;
using Bytes = std::vector<uint8_t>;

// Page size the test assumes: locate turns a byte count into a page count with it, and every
// damage offset is a page number times it.
constexpr size_t kPage = 4096;

// Table T: a primary key over n, a memo m; 300 rows over several data pages.
Bytes indexedTable() {
    ScratchDir dir("append-damage");
    writeText(dir.file("schema.json"),
              R"({"tables": [{"name": "T", "columns": [{"name": "n", "type": "long"}, {"name": "m", "type": "memo"}],)"
              R"( "primaryKey": ["n"]}]})");
    const std::string db = dir.file("t.mdb");
    EXPECT_EQ(jettool("create " + shellQuoted(db) + " " + shellQuoted(dir.file("schema.json"))).status, 0);
    std::string csv = "n,m\n";
    // Builds 300 rows, each memo being "memo " plus 40 letters, 45 characters, so the rows spread
    // over several data pages.
    for (int i = 1; i <= 300; ++i) csv += std::to_string(i) + ",\"memo " + std::string(40, 'a') + "\"\n";
    writeText(dir.file("rows.csv"), csv);
    EXPECT_EQ(jettool("import " + shellQuoted(db) + " T " + shellQuoted(dir.file("rows.csv"))).status, 0);
    // The whole file is read back as bytes so that every case below starts from its own identical
    // copy.
    std::string text = readText(db);
    return Bytes(text.begin(), text.end());
}

// Where the table's structures lie, found with the reader.
struct Places {
    uint32_t definition = 0;
    uint32_t usageMapPage = 0;
    uint16_t usageMapSlot = 0;
    size_t usageMapRow = 0;  // file offset
    // locate sets this to the highest-numbered page whose header names the table's definition
    // page.
    uint32_t lastDataPage = 0;  // the page the next rows go onto
    uint32_t indexRoot = 0;
    uint32_t pages = 0;
};

// Reads each place through the reader's own view of the undamaged file; only the data page is
// found by scanning raw headers.
Places locate(const Bytes& bytes) {
    Places p;
    auto db = jet::Database::openMemory(bytes, "x.mdb");
    EXPECT_TRUE(db.ok());
    auto def = (*db)->tableDefinition("T");
    EXPECT_TRUE(def.ok());
    jet::PageFile& file = jet::DatabaseInternals::pages(**db);
    p.definition = def->firstPage;
    // The usage map is one pointer that splits into a page and a slot, which together locate its
    // row.
    p.usageMapPage = jet::pointerPage(def->usageMap);
    jet::DataPage holder(file.page(p.usageMapPage), (*db)->layout());
    p.usageMapSlot = jet::pointerSlot(def->usageMap);
    // File offset of the usage map row, as page times 4096 plus the row's start; e.g. page 5 with
    // its row at 3900 gives 20480 + 3900 = 24380.
    p.usageMapRow = size_t{p.usageMapPage} * kPage + holder.rowBounds(p.usageMapSlot).start;
    p.indexRoot = def->realIndexes.at(0).firstPage;
    p.pages = static_cast<uint32_t>(bytes.size() / kPage);
    // Each page counts if byte 0 is 0x01 and bytes 4 to 7 hold the definition's page number,
    // little-endian with the top two bytes zero; the loop keeps the last match.
    for (uint32_t page = 0; page < p.pages; ++page) {
        const size_t at = size_t{page} * kPage;
        if (bytes[at] == 0x01 && bytes[at + 4] == (p.definition & 0xFF) && bytes[at + 5] == (p.definition >> 8) &&
            bytes[at + 6] == 0 && bytes[at + 7] == 0) {
            p.lastDataPage = page;
        }
    }
    return p;
}

struct Case {
    const char* name;
    std::function<void(Bytes&, const Places&)> damage;
    std::function<std::string(const Places&)> cause;
};

std::string n(size_t value) { return std::to_string(value); }

TEST(JetAppendDamage, DamagedOrCutShortFilesRefuseTheAppendAndKeepTheirBytes) {
    const Bytes original = indexedTable();
    const Places at = locate(original);
    // Zero means no page matched, and the cases that damage the last data page would then strike
    // page 0.
    ASSERT_NE(at.lastDataPage, 0u);
    const std::vector<Case> cases = {
        {"cut inside the last page", [](Bytes& b, const Places&) { b.resize(b.size() - 100); },
         [&](const Places& p) {
             return "cut short: " + n(size_t{p.pages} * kPage - 100) +
                    " bytes are not a whole number of pages of 4096 bytes (the last one holds 3996)";
         }},
        {"cut before the last data page",
         [](Bytes& b, const Places& p) { b.resize(size_t{p.lastDataPage} * kPage); },
         [](const Places& p) {
             return "table definition at page " + n(p.definition) + ": its usage map: usage map marks page " +
                    n(p.lastDataPage) + " past the end of the file (" + n(p.lastDataPage) + " pages)";
         }},
        {"the definition's column of no type",
         [](Bytes& b, const Places& p) { b[size_t{p.definition} * kPage + 63 + 12] = 0; },
         [](const Places& p) {
             return "table definition at page " + n(p.definition) + ": column 'n' has the unknown type 0";
         }},
        {"the usage map of an unknown kind", [](Bytes& b, const Places& p) { b[p.usageMapRow] = 7; },
         [](const Places& p) {
             return "table definition at page " + n(p.definition) + ": its usage map: row " + n(p.usageMapSlot) +
                    " of page " +
                    n(p.usageMapPage) + ": unknown usage map kind 7";
         }},
        {"the last data page's first slot with an unknown flag",
         [](Bytes& b, const Places& p) { b[size_t{p.lastDataPage} * kPage + 15] |= 0x20; },
         [&](const Places& p) {
             const size_t page = size_t{p.lastDataPage} * kPage;
             return "row 0 of page " + n(p.lastDataPage) + ": its slot word " +
                    n(original[page + 14] | ((original[page + 15] | 0x20) << 8)) + " has the unknown flag 0x2000";
         }},
        {"the last data page's first row cut to one byte",
         [](Bytes& b, const Places& p) {
             const size_t page = size_t{p.lastDataPage} * kPage;
             // The slot word becomes 4095, so row 0 starts on the page's last byte and is one byte
             // long.
             b[page + 14] = static_cast<uint8_t>(kPage - 1);
             b[page + 15] = static_cast<uint8_t>((kPage - 1) >> 8);
         },
         [](const Places& p) {
             return "row 0 of page " + n(p.lastDataPage) + ": offset 0 + 2 lies past its end (1 bytes)";
         }},
        {"the index root turned into a data page",
         [](Bytes& b, const Places& p) { b[size_t{p.indexRoot} * kPage] = 0x01; },
         [](const Places& p) {
             return "table definition at page " + n(p.definition) + ": real index 0 starts on page " +
                    n(p.indexRoot) + ", which is not an index page (type 1)";
         }},
        {"the map of free pages with no rows",
         [](Bytes& b, const Places&) { b[kPage + 12] = 0; b[kPage + 13] = 0; },
         [](const Places&) { return std::string("page 1 has no row 0 (0 rows)"); }},
    };
    const std::vector<std::string> columns = {"n"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes damaged = original;
        c.damage(damaged, at);
        const std::string expected = c.cause(at);
        // The typed append.
        auto db = jet::Database::openMemory(damaged, "x.mdb", jet::OpenMode::ReadWrite);
        ASSERT_TRUE(db.ok()) << db.error().message();
        auto append = jet::RowAppend::open(**db, "T", columns);
        ASSERT_FALSE(append.ok());
        EXPECT_EQ(append.error().kind(), jet::ErrorKind::Damage);
        EXPECT_EQ(append.error().where(), "table 'T'");
        EXPECT_EQ(append.error().cause(), expected);
        // The in-memory pages must equal the damaged input, showing the refused append changed
        // nothing.
        EXPECT_EQ(jet::DatabaseInternals::pages(**db).memoryContent(), damaged) << "the file changed";
        // jettool import.
        ScratchDir dir("append-damage-import");
        const std::string file = dir.file("x.mdb");
        // The same damaged bytes go to disk, so jettool sees exactly the file the typed append
        // saw.
        writeText(file, std::string(damaged.begin(), damaged.end()));
        writeText(dir.file("more.csv"), "n,m\n1000,\"more\"\n");
        Output imported = jettool("import " + shellQuoted(file) + " T " + shellQuoted(dir.file("more.csv")));
        EXPECT_EQ(imported.status, 1);
        // jettool puts the file path and table in front of the same cause text.
        EXPECT_EQ(imported.err, "jettool: " + file + ": table 'T': " + expected + "\n");
        EXPECT_EQ(readText(file), std::string(damaged.begin(), damaged.end())) << "the file changed";
    }
}

}  // namespace
