// jettool check over the structures that tie pages together: index trees
// page by page (Access's layout, where a node reaches its last child
// through its tail page), index usage maps against the trees, the map of
// free pages against the pages tables hold, long value maps, definitions
// longer than a page. One field of an Access-made sample changed per case,
// each with its exact findings.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "jet/database.h"
#include "jet/database_check.h"
#include "read/data_page.h"
#include "read/database_internals.h"
#include "read/index_page.h"
#include "read/page_file.h"
#include "read/structure_check.h"
#include "read/usage_map.h"
#include "test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kPage = 4096;
constexpr size_t kPrevOffset = 12;  // Jet 4 index pages
constexpr size_t kNextOffset = 16;
constexpr size_t kTailOffset = 20;
constexpr size_t kLevelOffset = 26;
constexpr size_t kBitmapOffset = 0x1B;
constexpr size_t kFirstEntryOffset = 0x1E0;

std::string n(size_t value) { return std::to_string(value); }

std::vector<std::string> check(Bytes bytes) {
    auto db = jet::Database::openMemory(std::move(bytes), "x.mdb");
    EXPECT_TRUE(db) << db.error().message();
    auto found = jet::checkDatabase(**db);
    EXPECT_TRUE(found) << found.error().message();
    return found ? *found : std::vector<std::string>{};
}

void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// File offset of the row a row pointer names.
size_t rowOffset(jet::Database& db, uint32_t pointer) {
    jet::DataPage holder(jet::DatabaseInternals::pages(db).page(jet::pointerPage(pointer)), db.layout());
    return size_t{jet::pointerPage(pointer)} * kPage + holder.rowBounds(jet::pointerSlot(pointer)).start;
}

// Sets or clears a page's bit in the inline map whose row starts there.
void setMapBit(Bytes& b, size_t row, uint32_t page, bool on) {
    ASSERT_EQ(b[row], 0) << "an inline map";
    const uint32_t first = b[row + 1] | (b[row + 2] << 8) | (b[row + 3] << 16) | (uint32_t{b[row + 4]} << 24);
    ASSERT_GE(page, first);
    const auto mask = static_cast<uint8_t>(1 << ((page - first) % 8));
    uint8_t& byte = b[row + 5 + (page - first) / 8];
    byte = on ? (byte | mask) : (byte & ~mask);
}

// Where each entry of an index page ends (file offsets), from its bitmap.
std::vector<size_t> entryEnds(const Bytes& b, uint32_t page) {
    std::vector<size_t> ends;
    const size_t at = size_t{page} * kPage;
    for (size_t bit = 0; bit < (kFirstEntryOffset - kBitmapOffset) * 8; ++bit) {
        if ((b[at + kBitmapOffset + bit / 8] >> (bit % 8)) & 1) ends.push_back(at + kFirstEntryOffset + bit);
    }
    return ends;
}

// compIndexTestV2000.mdb holds Access's one two-level tree of Jet 4: its
// root node names its children but the last through its entries and the
// last one through its tail page. (A node entry naming another child is
// found too, but the leaf walk then misses every row below the child, one
// finding each: too many lines for a case here.)
struct Tree {
    std::string table;
    uint32_t index = 0;  // real index number
    uint32_t root = 0;
    std::vector<uint32_t> children;  // through the entries
    uint32_t tail = 0;
    size_t usageMap = 0;  // file offset of the index's usage map row
    size_t freePages = 0;  // file offset of page 1's map
};

Tree locateTree(const Bytes& bytes) {
    Tree t;
    auto db = jet::Database::openMemory(bytes, "x.mdb");
    EXPECT_TRUE(db.ok());
    jet::PageFile& file = jet::DatabaseInternals::pages(**db);
    const auto catalog = (*db)->catalog();
    for (const auto& entry : *catalog) {
        if (entry.type != jet::object_type::kTable) continue;
        const jet::TableDefinition def = *(*db)->tableDefinition(entry.name);
        for (const jet::RealIndex& index : def.realIndexes) {
            const jet::IndexPage root(file.page(index.firstPage), (*db)->layout());
            if (root.isLeaf()) continue;
            t.table = def.name;
            t.index = index.number;
            t.root = index.firstPage;
            for (const jet::IndexEntry& e : root.entries()) t.children.push_back(e.childPage);
            t.tail = root.tailPage();
            t.usageMap = rowOffset(**db, index.usageMap);
        }
    }
    t.freePages = rowOffset(**db, 1u << 8);
    return t;
}

struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
    std::vector<std::string> expected;
};

void runCases(const Bytes& intact, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        Bytes bytes = intact;
        c.change(bytes);
        ASSERT_TRUE(bytes != intact) << c.name;
        EXPECT_EQ(check(std::move(bytes)), c.expected) << c.name;
    }
}

TEST(DatabaseCheckWholeFile, IndexTreesPageByPage) {
    const Bytes intact = jet_test::readBytes(jet_test::samplePath("compIndexTestV2000.mdb"));
    const Tree t = locateTree(intact);
    ASSERT_NE(t.tail, 0u) << "Access's layout: the last child through the tail";
    ASSERT_FALSE(t.children.empty());
    const uint32_t first = t.children.front();
    const uint32_t last = t.children.back();  // the last named by an entry
    const std::string at = "table '" + t.table + "': real index " + n(t.index) + ": ";
    const std::vector<size_t> ends = entryEnds(intact, t.root);
    const std::vector<Case> cases = {
        {"the first entry's key one higher",
         [&](Bytes& b) { b[ends[0] - 9] += 1; },
         {at + "node page " + n(t.root) + ": entry 0 is not the last entry of its child page " + n(first)}},
        {"the root without its tail",
         [&](Bytes& b) { put32(b, size_t{t.root} * kPage + kTailOffset, 0); },
         {at + "index page " + n(last) + " names page " + n(t.tail) + " as the one after it, its level 0",
          at + "its usage map claims page " + n(t.tail) + ", which its tree does not reach"}},
        {"a leaf with a tail page",
         [&](Bytes& b) { put32(b, size_t{first} * kPage + kTailOffset, t.tail); },
         {at + "leaf page " + n(first) + " names tail page " + n(t.tail)}},
        {"the tail leaf names the root as the one before it",
         [&](Bytes& b) { put32(b, size_t{t.tail} * kPage + kPrevOffset, t.root); },
         {at + "index page " + n(t.tail) + " names page " + n(t.root) + " as the one before it, its level " +
          n(last)}},
        {"the root names a page after it",
         [&](Bytes& b) { put32(b, size_t{t.root} * kPage + kNextOffset, first); },
         {at + "index page " + n(t.root) + " names page " + n(first) + " as the one after it, its level 0"}},
        {"the tail leaf gives the root's level",
         [&](Bytes& b) { b[size_t{t.tail} * kPage + kLevelOffset] = 1; },
         {at + "index page " + n(t.tail) + " gives level 1, its place 0"}},
        {"the root gives a leaf's level",
         [&](Bytes& b) { b[size_t{t.root} * kPage + kLevelOffset] = 0; },
         {at + "index page " + n(t.root) + " gives level 0, its place 1"}},
        {"the usage map leaves out a leaf",
         [&](Bytes& b) { setMapBit(b, t.usageMap, first, false); },
         {at + "index page " + n(first) + " of its tree is not in its usage map"}},
        {"the map of free pages lists the tail leaf free",
         [&](Bytes& b) { setMapBit(b, t.freePages, t.tail, true); },
         {"page " + n(t.tail) + " is listed free by the map of free pages (page 1), yet it is an index page of table '" +
          t.table + "'"}},
    };
    runCases(intact, cases);
}

// A node page as files of ours written before the engine took Access's
// layout hold it: the tail's child named by one more entry (its last
// entry and its page), the tail 0. The node's entries fit without a
// shared prefix, as a root above a few leaves does.
void giveNodeTheOlderLayout(Bytes& b, uint32_t node) {
    auto db = jet::Database::openMemory(b, "x.mdb");
    ASSERT_TRUE(db.ok());
    jet::PageFile& file = jet::DatabaseInternals::pages(**db);
    const jet::IndexPage page(file.page(node), (*db)->layout());
    ASSERT_NE(page.tailPage(), 0u);
    const jet::IndexPage tail(file.page(page.tailPage()), (*db)->layout());
    ASSERT_FALSE(tail.entries().empty());
    const jet::IndexEntry& last = tail.entries().back();
    Bytes entry(last.key.begin(), last.key.end());
    for (int shift : {16, 8, 0}) entry.push_back(static_cast<uint8_t>(last.rowPage >> shift));
    entry.push_back(last.rowSlot);
    for (int shift : {24, 16, 8, 0}) entry.push_back(static_cast<uint8_t>(page.tailPage() >> shift));
    const size_t base = size_t{node} * kPage;
    const size_t free = b[base + 2] | (b[base + 3] << 8);
    const size_t end = kPage - free;  // where the entries end
    ASSERT_EQ(b[base + 24] | (b[base + 25] << 8), 0) << "no shared prefix";
    std::copy(entry.begin(), entry.end(), b.begin() + static_cast<std::ptrdiff_t>(base + end));
    const size_t bit = end + entry.size() - kFirstEntryOffset;
    b[base + kBitmapOffset + bit / 8] |= static_cast<uint8_t>(1 << (bit % 8));
    const size_t left = free - entry.size();
    b[base + 2] = static_cast<uint8_t>(left);
    b[base + 3] = static_cast<uint8_t>(left >> 8);
    put32(b, base + kTailOffset, 0);
}

// The layout of files we wrote before: every child named by an entry,
// tail 0.
TEST(DatabaseCheckWholeFile, IndexTreesOfTheEnginesEarlierLayout) {
    const auto dir = std::filesystem::temp_directory_path() / "jet-check-engine-tree";
    std::filesystem::create_directories(dir);
    const std::string db = (dir / "t.mdb").string();
    const std::string schema = (dir / "schema.json").string();
    jet_test::writeBytes(schema, [] {
        const std::string text =
            R"({"tables": [{"name": "T", "columns": [{"name": "n", "type": "long"}], "primaryKey": ["n"]}]})";
        return Bytes(text.begin(), text.end());
    }());
    std::string csv = "n\n";
    for (int i = 1; i <= 3000; ++i) csv += n(i) + "\n";
    jet_test::writeBytes((dir / "rows.csv").string(), Bytes(csv.begin(), csv.end()));
    std::filesystem::remove(db);
    ASSERT_EQ(jet_test::runJettool("create " + jet_test::shellQuoted(db) + " " + jet_test::shellQuoted(schema)).status, 0);
    ASSERT_EQ(jet_test::runJettool("import " + jet_test::shellQuoted(db) + " T " +
                                   jet_test::shellQuoted((dir / "rows.csv").string()))
                  .status,
              0);
    Bytes intact = jet_test::readBytes(db);
    std::filesystem::remove_all(dir);
    giveNodeTheOlderLayout(intact, locateTree(intact).root);
    const Tree t = locateTree(intact);
    ASSERT_EQ(t.tail, 0u);
    ASSERT_GE(t.children.size(), 3u);
    EXPECT_EQ(check(intact), std::vector<std::string>{});
    const std::string at = "table 'T': real index 0: ";
    const std::vector<size_t> ends = entryEnds(intact, t.root);
    runCases(intact, {
        {"the root's tail names its last child again",
         [&](Bytes& b) { put32(b, size_t{t.root} * kPage + kTailOffset, t.children.back()); },
         {at + "index page " + n(t.children.back()) + " is reached twice"}},
        {"a middle entry's row pointer one lower",
         [&](Bytes& b) { b[ends[1] - 5] -= 1; },
         {at + "node page " + n(t.root) + ": entry 1 is not the last entry of its child page " + n(t.children[1])}},
    });
}

TEST(DatabaseCheckWholeFile, MapsAndDefinitionChains) {
    // testUnicodeCompV2003.mdb: table 'Table', its definition on page 53,
    // its rows on page 55; page 6 holds usage map rows.
    const Bytes unicode = jet_test::readBytes(jet_test::samplePath("testUnicodeCompV2003.mdb"));
    size_t usageMap = 0;
    size_t freePages = 0;
    {
        auto db = jet::Database::openMemory(unicode, "x.mdb");
        ASSERT_TRUE(db.ok());
        usageMap = rowOffset(**db, (*db)->tableDefinition("Table")->usageMap);
        freePages = rowOffset(**db, 1u << 8);
    }
    runCases(unicode, {
        {"the usage map claims a page of usage map rows",
         [&](Bytes& b) { setMapBit(b, usageMap, 6, true); },
         {"table 'Table': usage map claims page 6, which is a page of usage map rows"}},
        {"the map of free pages lists the definition free",
         [&](Bytes& b) { setMapBit(b, freePages, 53, true); },
         {"page 53 is listed free by the map of free pages (page 1), yet it is a definition page of table 'Table'"}},
        {"the map of free pages lists a page of usage map rows free",
         [&](Bytes& b) { setMapBit(b, freePages, 6, true); },
         {"page 6 is listed free by the map of free pages (page 1), yet it is a page of usage map rows"}},
        {"a page of usage map rows with the wrong free space",
         [&](Bytes& b) { b[6 * kPage + 2] ^= 1; },
         [&] {
             const size_t free = unicode[6 * kPage + 2] | (unicode[6 * kPage + 3] << 8);
             return std::vector<std::string>{"page 6: its header gives " + n(free ^ 1) + " free bytes, its rows leave " +
                                             n(free)};
         }()},
        // Row 17 of page 6 is the usage map of MSysObjects' second index.
        {"a page of usage map rows with a row slot inside the slot table",
         [&](Bytes& b) { b[6 * kPage + 14 + 2 * 17] = 4; b[6 * kPage + 15 + 2 * 17] = 0; },
         {"row 17 of page 6: bounds 4 to 2923 lie outside the page's row area (50 to 4096)",
          "table 'MSysObjects': table definition at page 2: real index 1: its usage map: row 17 of page 6: bounds 4 "
          "to 2923 lie outside the page's row area (50 to 4096)"}},
        {"the map of free pages lists a data page free",
         [&](Bytes& b) { setMapBit(b, freePages, 55, true); },
         {"page 55 is listed free by the map of free pages (page 1), yet it is a data page of table 'Table'"}},
    });

    // test2V2003.mdb: a definition on pages 15 and 19 (5365 bytes; page
    // 19 gives 2811 free).
    const Bytes chained = jet_test::readBytes(jet_test::samplePath("test2V2003.mdb"));
    std::string table;
    {
        auto db = jet::Database::openMemory(chained, "x.mdb");
        ASSERT_TRUE(db.ok());
        const auto catalog = (*db)->catalog();
        for (const auto& entry : *catalog) {
            if (entry.type == jet::object_type::kTable && entry.definitionPage() == 15) table = entry.name;
        }
    }
    ASSERT_FALSE(table.empty());
    const std::string def = "table '" + table + "': table definition at page 15: ";
    runCases(chained, {
        {"the length past both pages",
         [](Bytes& b) { put32(b, 15 * kPage + 8, 9000); },
         {def + "its length 9000 runs past its 2 pages (8184 bytes with an 8-byte header)"}},
        {"the length ending on the first page",
         [](Bytes& b) { put32(b, 15 * kPage + 8, 4000); },
         {def + "its length 4000 ends before the last of its 2 pages"}},
        {"the last page's free space",
         [](Bytes& b) { b[19 * kPage + 2] ^= 1; },
         {def + "page 19 of its chain gives " + n(2811 ^ 1) + " free bytes, its length leaves 2811"}},
        {"the first page's free space",
         [](Bytes& b) { b[15 * kPage + 2] = 4; },
         {def + "page 15 of its chain gives 4 free bytes, its length leaves 0"}},
    });
}

// A memo column's map claiming a data page of its table.
TEST(DatabaseCheckWholeFile, LongValueMapsClaimOnlyLongValuePages) {
    for (const char* sample : {"test2V2003.mdb", "testV2000.mdb", "delColTestV2003.mdb", "fixedNumericTestV2003.mdb"}) {
        const Bytes intact = jet_test::readBytes(jet_test::samplePath(sample));
        auto db = jet::Database::openMemory(intact, "x.mdb");
        ASSERT_TRUE(db.ok());
        jet::PageFile& file = jet::DatabaseInternals::pages(**db);
        const auto catalog = (*db)->catalog();
        for (const auto& entry : *catalog) {
            if (!entry.isUserTable()) continue;
            const jet::TableDefinition def = *(*db)->tableDefinition(entry.name);
            for (const jet::LongValueMapPointers& maps : jet::readLongValueMapPointers(file, (*db)->layout(), def)) {
                const std::vector<uint32_t> claimed = jet::readUsageMap(file, (*db)->layout(), def.usageMap);
                if (maps.used == 0 || claimed.empty()) continue;
                Bytes bytes = intact;
                setMapBit(bytes, rowOffset(**db, maps.used), claimed.front(), true);
                const std::string column = def.columnByNumber(maps.column)->name;
                EXPECT_EQ(check(std::move(bytes)),
                          std::vector<std::string>{"table '" + def.name + "': the long value map of column '" + column +
                                                   "' claims page " + n(claimed.front()) +
                                                   ", which is a data page of the table on page " + n(def.firstPage)});
                return;
            }
        }
    }
    FAIL() << "no sample has a memo column with a long value map";
}

}  // namespace
