// jettool check follows every memo and OLE value to its end: one field of
// a long value's reference or chain changed per case, in a table made by
// jettool: a memo in one long-value row (1,100 letters, compressed: 1,102
// bytes), a memo in a chain of rows (6,000 letters as UTF-16), each
// giving its exact finding.
#include <gtest/gtest.h>

#include <functional>

#include "jet/database.h"
#include "jet/database_check.h"
#include "read/data_page.h"
#include "read/database_internals.h"
#include "write_test_support.h"

namespace {

using namespace jet_write_test;
using Bytes = std::vector<uint8_t>;

constexpr size_t kPage = 4096;

uint32_t get32(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}
void put32(Bytes& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

struct MemoTable {
    Bytes bytes;
    uint32_t definition = 0;
    uint32_t dataPage = 0;
    size_t single = 0;  // file offset of row 0's memo reference (one long-value row)
    size_t chain = 0;   // file offset of row 1's memo reference (a chain)
};

MemoTable memoTable() {
    ScratchDir dir("check-long-values");
    writeText(dir.file("schema.json"),
              R"({"tables": [{"name": "T", "columns": [{"name": "n", "type": "long"}, {"name": "m", "type": "memo"}]}]})");
    const std::string db = dir.file("t.mdb");
    EXPECT_EQ(jettool("create " + shellQuoted(db) + " " + shellQuoted(dir.file("schema.json"))).status, 0);
    writeText(dir.file("rows.csv"), "n,m\n1,\"" + std::string(1100, 'b') + "\"\n2,\"" + std::string(6000, 'c') + "\"\n");
    EXPECT_EQ(jettool("import " + shellQuoted(db) + " T " + shellQuoted(dir.file("rows.csv"))).status, 0);
    MemoTable t;
    std::string text = readText(db);
    t.bytes.assign(text.begin(), text.end());
    auto database = jet::Database::openMemory(t.bytes, "x.mdb");
    EXPECT_TRUE(database.ok());
    auto def = (*database)->tableDefinition("T");
    t.definition = def->firstPage;
    for (uint32_t p = 3; p < t.bytes.size() / kPage; ++p) {
        if (t.bytes[p * kPage] == 0x01 && get32(t.bytes, p * kPage + 4) == t.definition) t.dataPage = p;
    }
    jet::DataPage page(jet::DatabaseInternals::pages(**database).page(t.dataPage), (*database)->layout());
    // The memo's reference follows the row's column count and its Long.
    t.single = size_t{t.dataPage} * kPage + page.rowBounds(0).start + 2 + 4;
    t.chain = size_t{t.dataPage} * kPage + page.rowBounds(1).start + 2 + 4;
    return t;
}

std::vector<std::string> check(Bytes bytes) {
    auto db = jet::Database::openMemory(std::move(bytes), "x.mdb");
    EXPECT_TRUE(db.ok()) << db.error().message();
    auto found = jet::checkDatabase(**db);
    EXPECT_TRUE(found.ok()) << found.error().message();
    return found.ok() ? *found : std::vector<std::string>{};
}

std::string n(size_t value) { return std::to_string(value); }

TEST(JetCheckLongValues, EachDamagedReferenceOrChainIsFound) {
    const MemoTable t = memoTable();
    ASSERT_EQ(check(t.bytes), std::vector<std::string>{});
    const uint32_t singleRow = get32(t.bytes, t.single + 4);
    const uint32_t chainHead = get32(t.bytes, t.chain + 4);
    // Row 0 of a long-value page (each row of the chain is one): its file
    // offset; the pointer to the next row comes first.
    auto rowAt = [&](uint32_t pointer) {
        const size_t page = size_t{pointer >> 8} * kPage;
        return page + (get32(t.bytes, page + 14) & 0x1FFF);
    };
    const size_t headRow = rowAt(chainHead);
    uint32_t lastRow = chainHead;
    while (get32(t.bytes, rowAt(lastRow)) != 0) lastRow = get32(t.bytes, rowAt(lastRow));
    const size_t lastChunk = kPage - rowAt(lastRow) % kPage - 4;
    const std::string at0 = "table 'T': row 0 of page " + n(t.dataPage) + ", column 'm': ";
    const std::string at1 = "table 'T': row 1 of page " + n(t.dataPage) + ", column 'm': ";
    auto rowText = [](uint32_t pointer) { return "row " + n(pointer & 0xFF) + " of page " + n(pointer >> 8); };
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a long value in a table's data page", [&](Bytes& b) { put32(b, t.single + 4, t.dataPage << 8); },
         at0 + "row 0 of page " + n(t.dataPage) + " is not on a long value page (the page belongs to table page " +
             n(t.definition) + ")"},
        {"a length one byte longer than its row", [&](Bytes& b) { b[t.single] += 1; },
         at0 + "long value of 1103 bytes lies in " + rowText(singleRow) + " of 1102 bytes"},
        {"a chain that loops", [&](Bytes& b) { put32(b, headRow, chainHead); },
         at1 + "long value chain loops back to " + rowText(chainHead)},
        {"a chain that goes on past its length", [&](Bytes& b) { put32(b, rowAt(lastRow), chainHead); },
         at1 + "long value chain holds more than its 12000 bytes (" + rowText(lastRow) + " of " + n(lastChunk) +
             " bytes, followed by " + rowText(chainHead) + ")"},
        {"a chain shorter than its length", [&](Bytes& b) { put32(b, t.chain, get32(b, t.chain) + 10); },
         at1 + "long value chain ends after 12000 of 12010 bytes"},
    };
    for (const Case& c : cases) {
        Bytes bytes = t.bytes;
        c.change(bytes);
        EXPECT_EQ(check(std::move(bytes)), std::vector<std::string>{c.expected}) << c.name;
    }
}

}  // namespace
