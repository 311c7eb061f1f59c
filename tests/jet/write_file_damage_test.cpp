// Writes into a file damaged outside the table they write: another table's
// maps claiming a page past the end (where the write's new pages would go),
// the file's map of free pages listing pages past the end in use (a file
// that lost its end), a file cut inside its last page. Every writer (the
// typed append, a recordset's Update and Delete, jettool import and
// add-tables) is refused with the exact cause, and the file keeps every
// byte; a file with a second name keeps sharing its content.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "jet/database.h"
#include "jet/row_append.h"
#include "read/data_page.h"
#include "read/database_internals.h"
#include "write/table_append.h"
#include "write/transaction.h"
#include "test_support/link_count.h"
#include "write_test_support.h"

namespace {

using namespace jet_write_test;
using Bytes = std::vector<uint8_t>;

constexpr size_t kPage = 4096;

std::string n(size_t value) { return std::to_string(value); }

// Tables T and U, each a primary key and a memo; U's rows were added last,
// so its pages end the file.
Bytes twoTables() {
    ScratchDir dir("file-damage");
    writeText(dir.file("schema.json"),
              R"({"tables": [)"
              R"({"name": "T", "columns": [{"name": "n", "type": "long"}, {"name": "m", "type": "memo"}], "primaryKey": ["n"]},)"
              R"({"name": "U", "columns": [{"name": "k", "type": "long"}, {"name": "w", "type": "memo"}], "primaryKey": ["k"]}]})");
    const std::string db = dir.file("t.mdb");
    EXPECT_EQ(jettool("create " + shellQuoted(db) + " " + shellQuoted(dir.file("schema.json"))).status, 0);
    std::string t = "n,m\n";
    for (int i = 1; i <= 100; ++i) t += n(i) + ",\"t " + std::string(40, 'a') + "\"\n";
    writeText(dir.file("t.csv"), t);
    EXPECT_EQ(jettool("import " + shellQuoted(db) + " T " + shellQuoted(dir.file("t.csv"))).status, 0);
    std::string u = "k,w\n";
    for (int i = 1; i <= 200; ++i) u += n(i) + ",\"" + std::string(3000, 'u') + "\"\n";
    writeText(dir.file("u.csv"), u);
    EXPECT_EQ(jettool("import " + shellQuoted(db) + " U " + shellQuoted(dir.file("u.csv"))).status, 0);
    std::string text = readText(db);
    return Bytes(text.begin(), text.end());
}

// File offsets of U's map rows and of the map of free pages.
struct Places {
    uint32_t definition = 0;
    size_t usageMap = 0;
    size_t indexMap = 0;
    size_t memoMap = 0;
    size_t freePages = 0;
    uint32_t pages = 0;
};

size_t rowOffset(jet::PageFile& file, const jet::FormatLayout& layout, uint32_t pointer) {
    jet::DataPage holder(file.page(jet::pointerPage(pointer)), layout);
    return size_t{jet::pointerPage(pointer)} * kPage + holder.rowBounds(jet::pointerSlot(pointer)).start;
}

Places locate(const Bytes& bytes) {
    Places p;
    auto db = jet::Database::openMemory(bytes, "x.mdb", jet::OpenMode::ReadWrite);
    EXPECT_TRUE(db.ok());
    auto def = (*db)->tableDefinition("U");
    EXPECT_TRUE(def.ok());
    jet::PageFile& file = jet::DatabaseInternals::pages(**db);
    const jet::FormatLayout& layout = (*db)->layout();
    p.definition = def->firstPage;
    p.usageMap = rowOffset(file, layout, def->usageMap);
    p.indexMap = rowOffset(file, layout, def->realIndexes.at(0).usageMap);
    jet::wr::WriteTransaction tx(file, layout);
    p.memoMap = rowOffset(file, layout, jet::wr::readLongValueMaps(tx, *def).at(0).usedMap);
    p.freePages = rowOffset(file, layout, 1u << 8);
    p.pages = static_cast<uint32_t>(bytes.size() / kPage);
    return p;
}

// Sets (or clears) the bit of a page in the inline map whose row starts there.
void setMapBit(Bytes& b, size_t row, uint32_t page, bool on) {
    EXPECT_EQ(b[row], 0) << "an inline map";
    const uint32_t first = b[row + 1] | (b[row + 2] << 8) | (b[row + 3] << 16) | (uint32_t{b[row + 4]} << 24);
    ASSERT_GE(page, first);
    ASSERT_LT(page - first, 64u * 8);
    const auto mask = static_cast<uint8_t>(1 << ((page - first) % 8));
    uint8_t& byte = b[row + 5 + (page - first) / 8];
    byte = on ? (byte | mask) : (byte & ~mask);
}

struct Case {
    const char* name;
    std::function<void(Bytes&, const Places&)> damage;
    std::function<std::string(const Places&)> cause;
};

// Every writer of the engine, each on its own copy of the damaged bytes.
void expectEveryWriteRefused(const Bytes& damaged, const std::string& cause) {
    const std::vector<std::string> columns = {"n"};
    {
        auto db = jet::Database::openMemory(damaged, "x.mdb", jet::OpenMode::ReadWrite);
        ASSERT_TRUE(db.ok()) << db.error().message();
        auto append = jet::RowAppend::open(**db, "T", columns);
        ASSERT_FALSE(append.ok());
        EXPECT_EQ(append.error().kind(), jet::ErrorKind::Damage);
        EXPECT_EQ(append.error().message(), "x.mdb: table 'T': " + cause);
        EXPECT_EQ(jet::DatabaseInternals::pages(**db).memoryContent(), damaged) << "the typed append changed the file";
    }
    for (const char* operation : {"Update", "Delete"}) {
        auto db = jet::Database::openMemory(damaged, "x.mdb", jet::OpenMode::ReadWrite);
        ASSERT_TRUE(db.ok()) << db.error().message();
        auto records = (*db)->openRecordset("T", jet::LockType::Optimistic);
        ASSERT_TRUE(records.ok()) << records.error().message();
        jet::Status status;
        if (std::string(operation) == "Update") {
            ASSERT_TRUE(records->addNew());
            ASSERT_TRUE(records->setField("n", jet::Value::longInteger(1000)));
            status = records->update();
        } else {
            status = records->deleteCurrent();
        }
        ASSERT_FALSE(status.ok()) << operation;
        EXPECT_EQ(status.error().kind(), jet::ErrorKind::Damage);
        EXPECT_EQ(status.error().message(), "x.mdb: table 'T': " + std::string(operation) + ": " + cause);
        EXPECT_EQ(jet::DatabaseInternals::pages(**db).memoryContent(), damaged) << operation << " changed the file";
    }
    // jettool import and add-tables, the file with a second name.
    ScratchDir dir("file-damage-tool");
    const std::string file = dir.file("x.mdb");
    const std::string other = dir.file("other.mdb");
    const std::string bytes(damaged.begin(), damaged.end());
    writeText(file, bytes);
    std::filesystem::create_hard_link(file, other);
    writeText(dir.file("more.csv"), "n,m\n1000,\"more\"\n");
    Output imported = jettool("import " + shellQuoted(file) + " T " + shellQuoted(dir.file("more.csv")));
    EXPECT_EQ(imported.status, 1);
    EXPECT_EQ(imported.err, "jettool: " + file + ": table 'T': " + cause + "\n");
    writeText(dir.file("add.json"), R"({"tables": [{"name": "V", "columns": [{"name": "a", "type": "long"}]}]})");
    Output added = jettool("add-tables " + shellQuoted(file) + " " + shellQuoted(dir.file("add.json")));
    EXPECT_EQ(added.status, 1);
    EXPECT_EQ(added.err, "jettool: " + file + ": cannot add the tables: " + cause + "\n");
    EXPECT_EQ(readText(file), bytes) << "a jettool write changed the file";
    EXPECT_EQ(testsupport::linkCount(file), 2u) << "a refused write gave the file a content of its own";
}

TEST(JetFileDamage, DamageAnywhereAWriteAllocatesRefusesEveryWriter) {
    const Bytes original = twoTables();
    const Places at = locate(original);
    const std::string u = "table 'U': table definition at page ";
    const std::vector<Case> cases = {
        {"cut inside the last page", [](Bytes& b, const Places&) { b.resize(b.size() - 100); },
         [](const Places& p) {
             return "cut short: " + n(size_t{p.pages} * kPage - 100) +
                    " bytes are not a whole number of pages of 4096 bytes (the last one holds 3996)";
         }},
        // Before the check, an append took the lost page's number and U's
        // rows on it vanished from every reader.
        {"cut before U's last page", [](Bytes& b, const Places& p) { b.resize(size_t{p.pages - 1} * kPage); },
         [](const Places& p) {
             return "the map of free pages (page 1) lists page " + n(p.pages - 1) +
                    " in use, past the end of the file (" + n(p.pages - 1) + " pages): the file lost its end";
         }},
        {"the map of free pages lists the first page past the end in use",
         [](Bytes& b, const Places& p) { setMapBit(b, p.freePages, p.pages, false); },
         [](const Places& p) {
             return "the map of free pages (page 1) lists page " + n(p.pages) + " in use, past the end of the file (" +
                    n(p.pages) + " pages): the file lost its end";
         }},
        {"the map of free pages of an unknown kind", [](Bytes& b, const Places& p) { b[p.freePages] = 1; },
         [](const Places&) { return std::string("the map of free pages (page 1) is of the unknown kind 1"); }},
        {"U's usage map claims the first page past the end",
         [](Bytes& b, const Places& p) { setMapBit(b, p.usageMap, p.pages, true); },
         [&](const Places& p) {
             return u + n(p.definition) + ": its usage map: usage map marks page " + n(p.pages) +
                    " past the end of the file (" + n(p.pages) + " pages)";
         }},
        {"U's index usage map claims the first page past the end",
         [](Bytes& b, const Places& p) { setMapBit(b, p.indexMap, p.pages, true); },
         [&](const Places& p) {
             return u + n(p.definition) + ": real index 0: its usage map: usage map marks page " + n(p.pages) +
                    " past the end of the file (" + n(p.pages) + " pages)";
         }},
        {"U's memo map claims the first page past the end",
         [](Bytes& b, const Places& p) { setMapBit(b, p.memoMap, p.pages, true); },
         [&](const Places& p) {
             return u + n(p.definition) + ": column 'w': its long value map: usage map marks page " + n(p.pages) +
                    " past the end of the file (" + n(p.pages) + " pages)";
         }},
        {"U's definition of an unknown table type",
         [](Bytes& b, const Places& p) { b[size_t{p.definition} * kPage + 40] = 0x99; },
         [&](const Places& p) { return u + n(p.definition) + ": unknown table type 153"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes damaged = original;
        c.damage(damaged, at);
        ASSERT_NE(damaged, original);
        expectEveryWriteRefused(damaged, c.cause(at));
    }
}

}  // namespace
