// Pages laid out as Access lays them out. First a study of every
// Access-made sample: each index tree in them holds the properties of
// index_shape.h, and the samples show each property (nodes reaching their
// last child by the tail page, prefixes stored only where needed, chained
// leaves), and every data and definition page those of page_layout.h;
// then the same properties over what our engine writes: imports
// with an AutoNumber primary key, a text index and a non-unique index, deep
// enough for nodes (and, at 200,000 rows, a level of nodes above nodes),
// the records the application adds after them one at a time, and a node
// left as Access wrote it when a write does not change its entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "index_shape.h"
#include "page_layout.h"
#include "jet/catalog.h"
#include "jet/create_database.h"
#include "jet/create_schema.h"
#include "jet/csv_import.h"
#include "jet/recordset.h"
#include "read/index_page.h"
#include "write/index_node.h"
#include "write/pages.h"
#include "test_support/test_size.h"
#include "write_test_support.h"

namespace {

using namespace jet_write_test;

// Every table of the file, system tables included, and its data and
// definition pages.
TableShape fileShape(jet::Database& db) {
    TableShape all;
    all.findings = pageLayoutFindings(readText(db.path()), db);
    auto catalog = db.catalog();
    if (!catalog.ok()) {
        all.findings.push_back(catalog.error().message());
        return all;
    }
    for (const auto& entry : *catalog) {
        if (entry.type != jet::object_type::kTable) continue;
        TableShape one = tableShape(db, entry.name);
        for (auto& finding : one.findings) all.findings.push_back(entry.name + ": " + finding);
        all.depth = std::max(all.depth, one.depth);
        all.leaves += one.leaves;
        all.counts.add(one.counts);
    }
    return all;
}

TEST(AccessLayout, EverySampleHoldsItAndShowsEachProperty) {
    ShapeCounts seen;
    size_t files = 0;
    for (const auto& item : std::filesystem::directory_iterator(JET_SAMPLES_DIR)) {
        if (item.path().extension() != ".mdb") continue;
        auto db = jet::Database::open(item.path().string());
        ASSERT_TRUE(db.ok()) << db.error().message();
        const TableShape shape = fileShape(**db);
        EXPECT_EQ(shape.findings, std::vector<std::string>{}) << item.path().filename();
        seen.add(shape.counts);
        ++files;
    }
    EXPECT_GE(files, 10u);
    // What the study rests on: ten node pages, every one reaching its last
    // leaf by its tail; pages cut by a split, which alone store a prefix;
    // and a hundred pages whose entries share bytes but fit without.
    EXPECT_EQ(seen.nodes, 10u);
    EXPECT_EQ(seen.nodesWithTail, seen.nodes);
    EXPECT_GE(seen.prefixedPages, 5u);
    EXPECT_GE(seen.pagesNeedingNoPrefix, 100u);
    EXPECT_GE(seen.chainedLeaves, 20u);
}

// An AutoNumber primary key, a unique text index and an index whose keys
// repeat (a category).
const char* const kSchema = R"({"tables": [{"name": "Orders", "columns": [
    {"name": "ID", "type": "long", "autoNumber": true}, {"name": "Code", "type": "text", "size": 24},
    {"name": "Category", "type": "text", "size": 10}, {"name": "Amount", "type": "double"}],
    "primaryKey": ["ID"],
    "indexes": [{"name": "ByCode", "columns": ["Code"], "unique": true},
                {"name": "ByCategory", "columns": ["Category"]}]}]})";

// Rows in an order of their codes unlike the order of their IDs.
std::string ordersCsv(size_t first, size_t count) {
    std::ostringstream csv;
    csv << "Code,Category,Amount\n";
    for (size_t i = first; i < first + count; ++i) {
        const size_t scrambled = (i * 7919) % 1000003;
        csv << "\"C" << scrambled << "-" << i << "\",\"K" << (i % 7) << "\"," << (i % 1000) << ".25\n";
    }
    return csv.str();
}

std::string createOrders(const ScratchDir& dir, const std::string& name) {
    const std::string path = dir.file(name);
    auto schema = jet::parseSchemaJson(kSchema, "schema");
    EXPECT_TRUE(schema.ok());
    EXPECT_TRUE(jet::createDatabase(path, *schema).ok());
    return path;
}

void importOrders(const std::string& path, size_t first, size_t count) {
    auto db = jet::Database::open(path, jet::OpenMode::ReadWrite);
    ASSERT_TRUE(db.ok()) << db.error().message();
    std::istringstream csv(ordersCsv(first, count));
    auto added = jet::importCsv(**db, "Orders", csv, "orders.csv");
    ASSERT_TRUE(added.ok()) << added.error().message();
    EXPECT_EQ(*added, count);
    ASSERT_TRUE((*db)->close().ok());
}

// The orders the application adds later, one record at a time: each takes
// the largest ID, the key a node reaches by its tail.
void addOrdersOneByOne(const std::string& path, size_t first, size_t count) {
    auto db = jet::Database::open(path, jet::OpenMode::ReadWrite);
    ASSERT_TRUE(db.ok()) << db.error().message();
    auto rs = (*db)->openRecordset("Orders", jet::LockType::Optimistic);
    ASSERT_TRUE(rs.ok()) << rs.error().message();
    for (size_t i = first; i < first + count; ++i) {
        ASSERT_TRUE(rs->addNew().ok());
        ASSERT_TRUE(rs->setField("Code", jet::Value::text("N" + std::to_string(i))).ok());
        ASSERT_TRUE(rs->setField("Category", jet::Value::text("K" + std::to_string(i % 7))).ok());
        ASSERT_TRUE(rs->update().ok());
    }
    ASSERT_TRUE((*db)->close().ok());
}

// Leaves other than the last of their level, in every unique index, are at
// least half full (as the samples' are, and a B-tree's must be). Runs of a
// repeated key pack by the prefix their entries share, so the bytes a page
// of such an index stores say little of how full it is.
std::vector<std::string> underfilledLeaves(const std::string& path) {
    std::vector<std::string> found;
    auto db = jet::Database::open(path);
    EXPECT_TRUE(db.ok());
    auto def = (*db)->tableDefinition("Orders");
    const jet::FormatLayout& layout = (*db)->layout();
    const size_t capacity = layout.pageSize - layout.indexFirstEntryOffset;
    for (const auto& index : def->realIndexes) {
        if (!index.isUnique()) continue;
        IndexShape shape(**db, index, "#" + std::to_string(index.number), 0);
        shape.findings();
        const auto& leaves = shape.levels().front();
        for (size_t i = 0; i + 1 < leaves.size(); ++i) {
            const jet::Page page = jet::DatabaseInternals::pages(**db).page(leaves[i]);
            const size_t free = page.view().u16(layout.dataFreeSpaceOffset);
            if (2 * free > capacity) found.push_back("index #" + std::to_string(index.number) + ", leaf " +
                                                     std::to_string(leaves[i]) + ": " + std::to_string(free) +
                                                     " bytes free");
        }
    }
    return found;
}

TEST(AccessLayout, ImportsAndLaterRecordsHoldIt) {
    testsupport::announceSize("AccessLayout.ImportsAndLaterRecordsHoldIt", "20,000 and 200,000 rows");
    struct Case {
        size_t rows;
        size_t depth;  // levels of the deepest tree, at least
    };
    const Case cases[] = {{20000, 2}, {testsupport::bySize<size_t>(200000, 60000), 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows");
        ScratchDir dir("orders");
        const std::string path = createOrders(dir, "orders.mdb");
        importOrders(path, 0, c.rows);
        TableShape shape = tableShape(path, "Orders");
        EXPECT_EQ(shape.findings, std::vector<std::string>{});
        EXPECT_EQ(fileShape(*jet::Database::open(path).value()).findings, std::vector<std::string>{});
        EXPECT_GE(shape.depth, c.depth);
        EXPECT_EQ(shape.counts.nodesWithTail, shape.counts.nodes);
        EXPECT_EQ(underfilledLeaves(path), std::vector<std::string>{});

        addOrdersOneByOne(path, c.rows, 500);
        EXPECT_EQ(fileShape(*jet::Database::open(path).value()).findings, std::vector<std::string>{})
            << "after records added one by one";
        const Output check = jettool("check " + shellQuoted(path));
        EXPECT_EQ(check.status, 0);
        EXPECT_EQ(check.out, "");
    }
}

TEST(AccessLayout, TheTemplateOfANewFileHoldsIt) {
    ScratchDir dir("new file");
    const std::string path = createOrders(dir, "new.mdb");
    auto db = jet::Database::open(path);
    ASSERT_TRUE(db.ok());
    EXPECT_EQ(fileShape(**db).findings, std::vector<std::string>{});
}

// A table added to a file Access made, then filled: its pages and the
// catalog's grown indexes hold the layout beside Access's own.
TEST(AccessLayout, ATableAddedToAnAccessFileHoldsIt) {
    ScratchDir dir("added");
    const std::string path = dir.file("testV2000.mdb");
    std::filesystem::copy_file(std::string(JET_SAMPLES_DIR) + "/testV2000.mdb", path);
    writeText(dir.file("schema.json"), kSchema);
    const Output added = jettool("add-tables " + shellQuoted(path) + " " + shellQuoted(dir.file("schema.json")));
    ASSERT_EQ(added.status, 0) << added.err;
    importOrders(path, 0, 5000);
    auto db = jet::Database::open(path);
    ASSERT_TRUE(db.ok());
    const TableShape shape = fileShape(**db);
    EXPECT_EQ(shape.findings, std::vector<std::string>{});
    EXPECT_GE(shape.counts.nodes, 3u);
}

// The file's pages in memory, for the encoder to write over.
class FilePages : public jet::wr::PageAccess {
public:
    FilePages(const std::string& bytes, const jet::FormatLayout& layout) : layout_(layout) {
        for (size_t at = 0; at + layout.pageSize <= bytes.size(); at += layout.pageSize) {
            pages_.push_back(std::make_shared<std::vector<uint8_t>>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                                                    bytes.begin() + static_cast<std::ptrdiff_t>(at + layout.pageSize)));
        }
    }
    const jet::FormatLayout& layout() const override { return layout_; }
    uint32_t pageCount() const override { return static_cast<uint32_t>(pages_.size()); }
    jet::Page read(uint32_t p) override { return jet::Page(p, pages_.at(p)); }
    jet::wr::MutablePage modify(uint32_t p) override { return jet::wr::MutablePage(p, pages_.at(p)); }
    uint32_t allocate() override { throw std::logic_error("FilePages::allocate: not for this test"); }

private:
    const jet::FormatLayout& layout_;
    std::vector<std::shared_ptr<std::vector<uint8_t>>> pages_;
};

// What an index page means: its header, the bits of its entry map and
// its entries up to their end. Access leaves the bytes of earlier entries
// past the end (and their bits in the map); they are no part of the page.
std::vector<uint8_t> meaningfulBytes(const jet::Page& page, const jet::FormatLayout& layout) {
    const auto bytes = page.bytes();
    const size_t used = layout.pageSize - layout.indexFirstEntryOffset - page.view().u16(layout.dataFreeSpaceOffset);
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + layout.indexBitmapOffset);
    for (size_t bit = 0; bit <= used && bit < (layout.indexFirstEntryOffset - layout.indexBitmapOffset) * 8; ++bit) {
        out.push_back(static_cast<uint8_t>((bytes[layout.indexBitmapOffset + bit / 8] >> (bit % 8)) & 1));
    }
    const auto* entries = bytes.data() + layout.indexFirstEntryOffset;
    out.insert(out.end(), entries, entries + used);
    return out;
}

// Every index page of every sample, decoded as the writer holds it (a
// node's last child given an entry like the others) and encoded again,
// comes out as Access wrote it, byte for byte.
TEST(AccessLayout, TheEncoderWritesEverySamplePageAsAccessDid) {
    size_t pagesSeen = 0;
    for (const auto& item : std::filesystem::directory_iterator(JET_SAMPLES_DIR)) {
        if (item.path().extension() != ".mdb") continue;
        auto db = jet::Database::open(item.path().string());
        ASSERT_TRUE(db.ok()) << db.error().message();
        const jet::FormatLayout& layout = (*db)->layout();
        const std::string bytes = readText(item.path().string());
        FilePages pages(bytes, layout);
        for (uint32_t number = 1; number < pages.pageCount(); ++number) {
            const jet::Page original = pages.read(number);
            if (original.type() != jet::page_type::kIndexNode && original.type() != jet::page_type::kIndexLeaf) continue;
            const std::vector<uint8_t> before = meaningfulBytes(original, layout);
            jet::wr::IndexNode node = jet::wr::readIndexNode(pages, number);
            if (!node.leaf) node.entries.push_back(jet::wr::entryAbove(jet::wr::readIndexNode(pages, node.tail)));
            jet::wr::writeIndexNode(pages, node, original.view().u32(layout.dataOwnerOffset));
            const jet::Page written = pages.read(number);
            const std::vector<uint8_t> after = meaningfulBytes(written, layout);
            size_t differ = 0;
            while (differ < std::min(before.size(), after.size()) && before[differ] == after[differ]) ++differ;
            EXPECT_EQ(differ, before.size()) << item.path().filename().string() << ", page " << number
                                             << ": the first byte that differs";
            ++pagesSeen;
        }
    }
    EXPECT_GE(pagesSeen, 150u);
}

// A write that leaves a node's entries as they were leaves the node's page
// as Access wrote it: a row whose key goes into the tail leaf of an
// Access-made two-level tree (CD_AGENTE Null sorts last) changes that
// leaf, not the node above it.
TEST(AccessLayout, AnAccessNodeStaysAsItWasWhenItsEntriesDoNotChange) {
    ScratchDir dir("access-made");
    const std::string path = dir.file("compIndexTestV2000.mdb");
    std::filesystem::copy_file(std::string(JET_SAMPLES_DIR) + "/compIndexTestV2000.mdb", path);
    const std::string before = readText(path);
    const size_t pageSize = 4096;
    const size_t node = 29;  // the sample's node: one entry (leaf 32) and tail 33
    writeText(dir.file("row.csv"), "CD_AGENTE,RS_AGENTE,DC_AGENTE\n,\"xyz\",\"uvw\"\n");
    const Output imported = jettool("import " + shellQuoted(path) + " Table1 " + shellQuoted(dir.file("row.csv")));
    ASSERT_EQ(imported.status, 0) << imported.err;
    const std::string after = readText(path);
    auto db = jet::Database::open(path);
    ASSERT_TRUE(db.ok());
    FilePages beforePages(before, (*db)->layout());
    FilePages afterPages(after, (*db)->layout());
    EXPECT_EQ(meaningfulBytes(beforePages.read(node), (*db)->layout()),
              meaningfulBytes(afterPages.read(node), (*db)->layout()));
    EXPECT_NE(before.substr(33 * pageSize, pageSize), after.substr(33 * pageSize, pageSize)) << "the tail leaf took the row";
    EXPECT_EQ(fileShape(**db).findings, std::vector<std::string>{});
}

// A node's entries bound its children's: an entry past its child's last
// one (as a child that lost its last entries leaves it) still leads the
// writer right, while one before it is damage the writer refuses, as it
// would put a key out of order. The sample's node 29 names leaf 32 by one
// entry whose key ends in 0xEC (CD_AGENTE 19 in a descending index, the
// last of the leaf's 4813 down to 19); the row added, 100, goes into leaf 32.
TEST(AccessLayout, ANodeEntryPastItsChildsLastIsABoundOneBeforeItIsDamage) {
    struct Case {
        uint8_t lastKeyByte;
        int status;
        std::string cause;  // of the refusal
    };
    const Case cases[] = {
        {0xED, 0, ""},
        {0xEB, 1, "index node page 29 names page 32 with an entry before that page's last"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.lastKeyByte));
        ScratchDir dir("bounds");
        const std::string path = dir.file("compIndexTestV2000.mdb");
        std::string bytes = readText(std::string(JET_SAMPLES_DIR) + "/compIndexTestV2000.mdb");
        const size_t keyEnd = 29 * 4096 + 0x1E0 + 4;
        ASSERT_EQ(static_cast<uint8_t>(bytes[keyEnd]), 0xEC);
        bytes[keyEnd] = static_cast<char>(c.lastKeyByte);
        writeText(path, bytes);
        writeText(dir.file("row.csv"), "CD_AGENTE,RS_AGENTE,DC_AGENTE\n100,\"xyz\",\"uvw\"\n");
        const Output imported = jettool("import " + shellQuoted(path) + " Table1 " + shellQuoted(dir.file("row.csv")));
        EXPECT_EQ(imported.status, c.status);
        EXPECT_EQ(imported.err, c.cause.empty() ? "" : "jettool: " + path + ": table 'Table1': " + dir.file("row.csv") +
                                                          ": line 2: " + c.cause + "\n");
        if (c.status == 0) {
            const Output exported = jettool("export " + shellQuoted(path) + " Table1");
            EXPECT_NE(exported.out.find("100,\"xyz\",\"uvw\""), std::string::npos);
        } else {
            EXPECT_TRUE(readText(path) == bytes) << "a refused import leaves the file as it was";
        }
    }
}

}  // namespace
