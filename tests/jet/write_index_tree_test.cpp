// Index trees changed in place: pages split at their first, middle and
// last positions, the root splits and the trees grow levels, pages left
// empty leave their trees, and a row refused late in a transaction leaves
// the file as it was. After every step jettool check finds nothing and
// each tree keeps its shape (index_shape.h); at the end both independent
// readers read every row, in a file we create and in a table added to a
// file Access made. A page's entries keep their order wherever the free
// room between them lies.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "index_shape.h"
#include "jet/database.h"
#include "jet/recordset.h"
#include "read/index_tree.h"
#include "write/index_btree.h"
#include "write/index_entries.h"
#include "write/transaction.h"
#include "test_support/test_size.h"
#include "write_test_support.h"
#include "read/database_internals.h"

namespace {

using namespace jet_write_test;

// A primary key on a long, a unique text index whose keys are long (few
// entries to a page, so that trees grow deep with few rows) and an
// ordinary index on a date.
const char* const kSchema = R"({"tables": [{"name": "Orders", "columns": [
    {"name": "OrderID", "type": "long"}, {"name": "Code", "type": "text", "size": 120},
    {"name": "Placed", "type": "datetime"}, {"name": "price", "type": "double"}],
    "primaryKey": ["OrderID"],
    "indexes": [{"name": "ByCode", "columns": ["Code"], "unique": true},
                {"name": "ByPlaced", "columns": ["Placed"]}]}]})";
const char* const kHeader = "OrderID,Code,Placed,price";

struct Order {
    int id = 0;
    std::string code;
    std::string placed;  // 2002-MM-DD 12:30:00
    std::string line() const {
        return std::to_string(id) + ",\"" + code + "\",\"" + placed + "\"," + std::to_string(id % 97) + ".5";
    }
    std::string csv() const { return std::to_string(id) + "," + code + "," + placed + "," + std::to_string(id % 97) + ".5"; }
};

std::string createOrders(const ScratchDir& dir) {
    const std::string db = dir.file("orders.mdb");
    writeText(dir.file("schema.json"), kSchema);
    Output created = jettool("create " + shellQuoted(db) + " " + shellQuoted(dir.file("schema.json")));
    EXPECT_EQ(created.status, 0) << created.err;
    return db;
}

// The same table added to a copy of a file Access made, whose catalog has
// indexes of its own.
std::string addOrdersToAccessFile(const ScratchDir& dir) {
    const std::string db = copySample(dir, "testV2000.mdb");
    writeText(dir.file("schema.json"), kSchema);
    Output added = jettool("add-tables " + shellQuoted(db) + " " + shellQuoted(dir.file("schema.json")));
    EXPECT_EQ(added.status, 0) << added.err;
    return db;
}

// Imports the orders in one write transaction.
void importOrders(const ScratchDir& dir, const std::string& db, const std::vector<Order>& orders) {
    std::string csv = std::string(kHeader) + "\n";
    for (const auto& order : orders) csv += order.csv() + "\n";
    writeText(dir.file("rows.csv"), csv);
    Output imported = jettool("import " + shellQuoted(db) + " Orders " + shellQuoted(dir.file("rows.csv")));
    ASSERT_EQ(imported.status, 0) << imported.err;
}

// Adds the orders through a recordset, a write transaction each.
void addOrders(const std::string& db, const std::vector<Order>& orders) {
    auto database = jet::Database::open(db, jet::OpenMode::ReadWrite);
    ASSERT_TRUE(database.ok()) << database.error().message();
    auto rs = (*database)->openRecordset("Orders", jet::LockType::Pessimistic);
    ASSERT_TRUE(rs.ok());
    for (const auto& order : orders) {
        ASSERT_TRUE(rs->addNew().ok());
        ASSERT_TRUE(rs->setField("OrderID", jet::Value::longInteger(order.id)).ok());
        ASSERT_TRUE(rs->setField("Code", jet::Value::text(order.code)).ok());
        ASSERT_TRUE(rs->setField("Placed", jet::Value::text(order.placed)).ok());
        ASSERT_TRUE(rs->setField("price", jet::Value::real(order.id % 97 + 0.5)).ok());
        jet::Status stored = rs->update();
        ASSERT_TRUE(stored.ok()) << stored.error().message();
    }
    ASSERT_TRUE((*database)->close().ok());
}

// Deletes every order whose id the predicate picks; returns their ids.
template <typename Picks>
std::vector<int> deleteOrders(const std::string& db, Picks picks) {
    std::vector<int> deleted;
    auto database = jet::Database::open(db, jet::OpenMode::ReadWrite);
    EXPECT_TRUE(database.ok());
    if (!database.ok()) return deleted;
    auto rs = (*database)->openRecordset("Orders", jet::LockType::Pessimistic);
    EXPECT_TRUE(rs.ok());
    EXPECT_TRUE(rs->moveFirst().ok());
    while (!rs->eof()) {
        auto values = rs->currentValues();
        EXPECT_TRUE(values.ok());
        const int id = (*values)[0].asLong();
        if (picks(id)) {
            EXPECT_TRUE(rs->deleteCurrent().ok());
            deleted.push_back(id);
        }
        EXPECT_TRUE(rs->moveNext().ok());
    }
    EXPECT_TRUE((*database)->close().ok());
    return deleted;
}

void expectSound(const std::string& db, const std::string& when) {
    Output check = jettool("check " + shellQuoted(db));
    EXPECT_EQ(check.status, 0) << when;
    EXPECT_EQ(check.out, "") << when;
    EXPECT_EQ(tableShape(db, "Orders").findings, std::vector<std::string>{}) << when;
}

void expectReadersRead(const std::string& db, const std::map<int, Order>& orders) {
    std::vector<std::string> expected;
    for (const auto& [id, order] : orders) expected.push_back(order.line());
    expectReadersReadRows(db, "Orders", expected);
}

class RandomOrders {
public:
    explicit RandomOrders(unsigned seed) : random_(seed) {}

    // An order of a new id and code: codes are 60 random letters, then a
    // serial number.
    Order next(std::map<int, Order>& held) {
        Order order;
        do {
            order.id = static_cast<int>(random_() % 1000000);
        } while (held.count(order.id) != 0);
        for (int i = 0; i < 60; ++i) order.code.push_back(static_cast<char>('a' + random_() % 26));
        order.code += std::to_string(serial_++);
        const unsigned month = 1 + random_() % 9;
        const unsigned day = 10 + random_() % 19;
        order.placed = "2002-0" + std::to_string(month) + "-" + std::to_string(day) + " 12:30:00";
        held[order.id] = order;
        return order;
    }
    unsigned operator()(unsigned below) { return static_cast<unsigned>(random_() % below); }

private:
    std::mt19937 random_;
    int serial_ = 0;
};

// Thousands of rows in and out, in rounds: each round imports rows (one
// transaction), adds some one by one, then deletes a run of ids, every
// code of one first letter and every date of one month (runs of entries
// that leave whole pages empty) and a few more at random. Five rounds at
// full size, three in a small run: enough for a third level to grow and
// for pages to leave a tree of three levels.
void seededChanges(const ScratchDir& dir, const std::string& db, unsigned seed) {
    const int rounds = testsupport::bySize(5, 3);
    testsupport::announceSize("seeded index rounds", (std::to_string(rounds) + " rounds").c_str());
    RandomOrders random(seed);
    std::map<int, Order> held;
    size_t deepest = 0;
    for (int round = 0; round < rounds; ++round) {
        const std::string when = "round " + std::to_string(round);
        std::vector<Order> imported;
        for (int i = 0; i < 2000; ++i) imported.push_back(random.next(held));
        importOrders(dir, db, imported);
        std::vector<Order> added;
        for (int i = 0; i < 40; ++i) added.push_back(random.next(held));
        addOrders(db, added);
        expectSound(db, when + ", after adding");
        const TableShape grown = tableShape(db, "Orders");
        deepest = std::max(deepest, grown.depth);

        const int from = static_cast<int>(random(1000000));
        const char letter = static_cast<char>('a' + random(26));
        const std::string month = "2002-0" + std::to_string(1 + random(9)) + "-";
        const unsigned oneIn = 10;
        auto picks = [&](int id) {
            const Order& order = held.at(id);
            return (order.id >= from && order.id < from + 150000) || order.code[0] == letter ||
                   order.placed.rfind(month, 0) == 0 || random(oneIn) == 0;
        };
        for (int id : deleteOrders(db, picks)) held.erase(id);
        expectSound(db, when + ", after deleting");
        EXPECT_LT(tableShape(db, "Orders").leaves, grown.leaves) << when << ": no page left its tree";
    }
    EXPECT_GE(deepest, 3u) << "no tree grew a third level";
    expectReadersRead(db, held);

    // Every row deleted: each root becomes an empty leaf again, and takes rows anew.
    deleteOrders(db, [](int) { return true; });
    held.clear();
    expectSound(db, "all deleted");
    EXPECT_EQ(tableShape(db, "Orders").depth, 1u);
    std::vector<Order> again;
    for (int i = 0; i < 300; ++i) again.push_back(random.next(held));
    importOrders(dir, db, again);
    expectSound(db, "refilled");
    expectReadersRead(db, held);
}

TEST(JetIndexTree, SeededChangesGrowAndShrinkEveryTree) {
    ScratchDir dir("index-tree-seeded");
    seededChanges(dir, createOrders(dir), 1405);
}

TEST(JetIndexTree, SeededChangesInATableAddedToAnAccessFile) {
    ScratchDir dir("index-tree-seeded-access");
    const std::string db = addOrdersToAccessFile(dir);
    seededChanges(dir, db, 2718);
    expectAllReaders(db, "Table1", jetExport(samplePath("testV2000.mdb"), "Table1").out);
}

// Keys arriving in order (every entry goes in last), in reverse order
// (first), from both ends towards the middle (in the middle of a page) and
// at random, through one import and through a transaction each.
TEST(JetIndexTree, SplitsAtTheLastFirstAndMiddlePosition) {
    struct Case {
        const char* name;
        std::function<int(int, int)> id;  // the i-th of n ids
    };
    const Case cases[] = {
        {"rising", [](int i, int) { return i; }},
        {"falling", [](int i, int n) { return n - i; }},
        {"towards the middle", [](int i, int n) { return i % 2 == 0 ? i / 2 : n - i / 2; }},
        {"at random", [](int i, int) { return static_cast<int>((i * 7919L) % 100003); }},
    };
    std::map<std::string, size_t> leaves;
    for (const auto& c : cases) {
        ScratchDir dir("index-tree-positions");
        const std::string db = createOrders(dir);
        const int n = 3000;
        std::map<int, Order> held;
        auto order = [&](int i) {
            Order o;
            o.id = c.id(i, n);
            char serial[16];
            std::snprintf(serial, sizeof serial, "%07d", o.id);
            o.code = std::string("code ") + serial + " " + std::string(40, 'x');
            o.placed = "2002-0" + std::to_string(1 + o.id % 9) + "-1" + std::to_string(o.id % 10) + " 12:30:00";
            held[o.id] = o;
            return o;
        };
        std::vector<Order> imported;
        for (int i = 0; i < n - 200; ++i) imported.push_back(order(i));
        importOrders(dir, db, imported);
        std::vector<Order> added;
        for (int i = n - 200; i < n; ++i) added.push_back(order(i));
        addOrders(db, added);
        expectSound(db, c.name);
        const TableShape shape = tableShape(db, "Orders");
        EXPECT_GE(shape.depth, 2u) << c.name;
        leaves[c.name] = shape.leaves;
        expectReadersRead(db, held);
    }
    // Pages filled in order stay full: fewer of them than keys at random take.
    EXPECT_LT(leaves["rising"], leaves["at random"]);
    EXPECT_LT(leaves["falling"], leaves["at random"]);
}

// A row refused after thousands of others in the same transaction (pages
// split, the root split): the file is as it was, byte for byte. A refused
// Update leaves the next one to succeed.
TEST(JetIndexTree, ARowRefusedLateInATransactionChangesNothing) {
    ScratchDir dir("index-tree-refused");
    const std::string db = createOrders(dir);
    RandomOrders random(1406);
    std::map<int, Order> held;
    std::vector<Order> first;
    for (int i = 0; i < 500; ++i) first.push_back(random.next(held));
    importOrders(dir, db, first);
    const std::string before = readText(db);
    const Order taken = first[250];

    struct Case {
        const char* name;
        Order repeated;  // comes after 3000 good rows
        std::string cause;
        // The row repeated is the one of the import at this place (its
        // entries still wait to go into the trees): -1 for none; its id
        // (else its code) is repeated.
        int fromImport = -1;
        bool itsId = false;
    };
    Order sameCode = taken;
    sameCode.id = -7;
    Order sameId = taken;
    sameId.code = "a new code";
    const Case cases[] = {
        {"a code the unique index holds (its second index)", sameCode,
         "line 3002: index 'ByCode' is unique and already holds \"" + taken.code + "\""},
        {"an id the primary key holds", sameId,
         "line 3002: index 'PrimaryKey' is unique and already holds " + std::to_string(taken.id)},
        {"a code of a row ten lines before", sameCode, "line 3002: index 'ByCode' is unique and already holds ",
         2990},
        {"an id of a row ten lines before", sameId, "line 3002: index 'PrimaryKey' is unique and already holds ",
         2990, true},
    };
    for (const auto& c : cases) {
        std::map<int, Order> scratch = held;
        std::vector<Order> rows;
        for (int i = 0; i < 3000; ++i) rows.push_back(random.next(scratch));
        Order repeated = c.repeated;
        std::string cause = c.cause;
        if (c.fromImport >= 0) {
            const Order& earlier = rows[static_cast<size_t>(c.fromImport)];
            if (c.itsId) {
                repeated.id = earlier.id;
                cause += std::to_string(earlier.id);
            } else {
                repeated.code = earlier.code;
                cause += "\"" + earlier.code + "\"";
            }
        }
        rows.push_back(repeated);
        std::string csv = std::string(kHeader) + "\n";
        for (const auto& order : rows) csv += order.csv() + "\n";
        writeText(dir.file("late.csv"), csv);
        Output r = jettool("import " + shellQuoted(db) + " Orders " + shellQuoted(dir.file("late.csv")));
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, "jettool: " + db + ": table 'Orders': " + dir.file("late.csv") + ": " + cause + "\n")
            << c.name;
        EXPECT_TRUE(readText(db) == before) << c.name << ": the file changed";
    }

    auto database = jet::Database::open(db, jet::OpenMode::ReadWrite);
    ASSERT_TRUE(database.ok());
    auto rs = (*database)->openRecordset("Orders", jet::LockType::Pessimistic);
    ASSERT_TRUE(rs.ok());
    ASSERT_TRUE(rs->addNew().ok());
    ASSERT_TRUE(rs->setField("OrderID", jet::Value::longInteger(-8)).ok());
    ASSERT_TRUE(rs->setField("Code", jet::Value::text(taken.code)).ok());
    EXPECT_EQ(rs->update().error().message(),
              db + ": table 'Orders': Update: index 'ByCode' is unique and already holds \"" + taken.code + "\"");
    ASSERT_TRUE((*database)->close().ok());
    EXPECT_TRUE(readText(db) == before) << "Update changed the file";
    Order next = random.next(held);
    addOrders(db, {next});
    expectSound(db, "after the refused Update");
    expectReadersRead(db, held);
}

// compIndexTestV2000.mdb: Access left the last leaf of Table1's index to
// the root's tail page, named by no entry. Rows beyond, before and among
// its keys go in; the tail leaf gets an entry and the tree stays sound.
TEST(JetIndexTree, AccessTreeWithATailLeafTakesRows) {
    ScratchDir dir("index-tree-access");
    const std::string db = copySample(dir, "compIndexTestV2000.mdb");
    std::string csv = "CD_AGENTE,RS_AGENTE,DC_AGENTE\n";
    for (int i = 0; i < 1500; ++i) {
        const int agent = i % 3 == 0 ? 100000 + i : i % 3 == 1 ? -i : 5 + 7 * i;
        csv += std::to_string(agent) + ",\"r" + std::to_string(i) + "\",\"d\"\n";
    }
    writeText(dir.file("rows.csv"), csv);
    Output imported = jettool("import " + shellQuoted(db) + " Table1 " + shellQuoted(dir.file("rows.csv")));
    ASSERT_EQ(imported.status, 0) << imported.err;
    Output check = jettool("check " + shellQuoted(db));
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, "");
    EXPECT_EQ(tableShape(db, "Table1").findings, std::vector<std::string>{});
    const Output exported = mdbExport(db, "Table1");
    ASSERT_EQ(exported.status, 0) << exported.err;
    const Output read = mdbReader(db, "Table1");
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(sortedLines(read.out), sortedLines(exported.out));
    EXPECT_EQ(sortedLines(exported.out).size(),
              1500 + sortedLines(readText(samplePath("expected/compIndexTestV2000.mdb/Table1.csv"))).size());
}

}  // namespace

namespace {

// Entries of arbitrary keys straight into the ByCode tree of an empty
// Orders table, through IndexBTree: a tree that may hold only a few
// decoded pages (writing back and forgetting them between changes) ends
// byte for byte as one that holds them all, sound, with exactly the
// entries left in order.
TEST(JetIndexTree, FewPagesHeldGiveTheSameFile) {
    auto entryOf = [](std::mt19937& random, int serial) {
        std::string entry;
        const size_t length = 20 + random() % 100;
        for (size_t i = 0; i < length; ++i) entry.push_back(static_cast<char>(1 + random() % 250));
        for (int shift : {16, 8, 0}) entry.push_back(static_cast<char>(serial >> shift));
        entry.push_back(static_cast<char>(serial % 200));
        return entry;
    };
    ScratchDir dir("index-tree-held");
    const std::string created = createOrders(dir);
    auto build = [&](const std::string& name, size_t heldPages, std::set<std::string>& left) {
        const std::string db = dir.file(name);
        std::filesystem::copy_file(created, db);
        auto database = jet::Database::open(db, jet::OpenMode::ReadWrite);
        EXPECT_TRUE(database.ok());
        auto def = (*database)->tableDefinition("Orders");
        const jet::RealIndex* code = nullptr;
        for (const auto& index : def->realIndexes) {
            for (const auto& logical : def->indexes) {
                if (logical.name == "ByCode" && logical.realIndex == index.number) code = &index;
            }
        }
        EXPECT_NE(code, nullptr);
        std::mt19937 random(1407);
        {
            jet::wr::WriteTransaction tx(jet::DatabaseInternals::pages(**database), (*database)->layout());
            jet::wr::IndexBTree tree(tx, code->firstPage, code->usageMap, def->firstPage, heldPages);
            std::vector<std::string> all;
            for (int serial = 0; serial < 12000; ++serial) {
                // Runs of rising keys among keys at random.
                all.push_back(serial % 3 == 0 ? "rising " + std::to_string(100000 + serial) + "    "
                                              : entryOf(random, serial));
                tree.trim();
                tree.insert(all.back());
                left.insert(all.back());
            }
            std::shuffle(all.begin(), all.end(), random);
            for (size_t i = 0; i < all.size() * 2 / 3; ++i) {
                tree.trim();
                EXPECT_TRUE(tree.erase(all[i]));
                left.erase(all[i]);
            }
            tree.trim();
            EXPECT_FALSE(tree.erase(all[0])) << "an entry erased twice";
            tree.flush();
            tx.commit();
        }
        EXPECT_TRUE((*database)->close().ok());
        return db;
    };
    std::set<std::string> left, leftToo;
    const std::string small = build("few.mdb", 4, left);
    const std::string large = build("many.mdb", jet::wr::IndexBTree::kHeldPages, leftToo);
    EXPECT_TRUE(readText(small) == readText(large)) << "the pages held changed the file";

    const TableShape shape = tableShape(small, "Orders");
    EXPECT_EQ(shape.findings, std::vector<std::string>{});
    EXPECT_GE(shape.depth, 3u);
    auto database = jet::Database::open(small);
    ASSERT_TRUE(database.ok());
    auto def = (*database)->tableDefinition("Orders");
    std::vector<std::string> held;
    for (const auto& index : def->realIndexes) {
        jet::IndexLeafWalk walk(jet::DatabaseInternals::pages(**database), (*database)->layout(), index.firstPage);
        while (auto leaf = walk.nextLeaf()) {
            for (const auto& entry : leaf->entries()) {
                std::string bytes = entry.key;
                for (int shift : {16, 8, 0}) bytes.push_back(static_cast<char>(entry.rowPage >> shift));
                bytes.push_back(static_cast<char>(entry.rowSlot));
                held.push_back(bytes);
            }
        }
    }
    EXPECT_EQ(held, std::vector<std::string>(left.begin(), left.end()));
}

// An import into a table whose index root page is damaged is refused
// before its first row (the roots are among the pages an append checks
// first), and the file is left as it was.
TEST(JetIndexTree, DamagedRootRefusesTheImport) {
    ScratchDir dir("index-tree-damaged-root");
    const std::string db = createOrders(dir);
    RandomOrders random(1408);
    std::map<int, Order> held;
    std::vector<Order> first;
    for (int i = 0; i < 20; ++i) first.push_back(random.next(held));
    importOrders(dir, db, first);
    uint32_t root = 0;
    {
        auto database = jet::Database::open(db);
        ASSERT_TRUE(database.ok());
        auto def = (*database)->tableDefinition("Orders");
        ASSERT_TRUE(def.ok());
        root = def->realIndexes.back().firstPage;  // ByPlaced's: not unique, so no check reads it
    }
    std::string bytes = readText(db);
    bytes[static_cast<size_t>(root) * 4096] = 0x07;
    writeText(db, bytes);
    std::vector<Order> more;
    for (int i = 0; i < 20; ++i) more.push_back(random.next(held));
    std::string csv = std::string(kHeader) + "\n";
    for (const auto& order : more) csv += order.csv() + "\n";
    writeText(dir.file("more.csv"), csv);
    Output r = jettool("import " + shellQuoted(db) + " Orders " + shellQuoted(dir.file("more.csv")));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "jettool: " + db + ": table 'Orders': table definition at page 7: real index 2 starts on page " +
                         std::to_string(root) + ", which is not an index page (type 7)\n");
    EXPECT_TRUE(readText(db) == bytes) << "the file changed";
}

// A page's entries with their gap against a plain list of strings, through
// inserts at random places and at rising places in the middle (the gap
// moves a little each time), erasures, replacements of the same and of
// another size, cuts and copies of a part.
TEST(JetIndexEntries, KeepTheirOrderWhereverTheGapIs) {
    std::mt19937 random(1407);
    auto text = [&](size_t size) {
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>('a' + random() % 26);
        return bytes;
    };
    jet::wr::IndexEntries entries;
    std::vector<std::string> model;
    auto expectSame = [&](const jet::wr::IndexEntries& held, const std::vector<std::string>& want,
                          const std::string& when) {
        ASSERT_EQ(held.size(), want.size()) << when;
        size_t bytes = 0;
        for (size_t i = 0; i < want.size(); ++i) {
            ASSERT_EQ(held[i], want[i]) << when << ", entry " << i;
            bytes += want[i].size();
        }
        EXPECT_EQ(held.bytes(), bytes) << when;
    };
    size_t rising = 0;
    for (int step = 0; step < 3000; ++step) {
        const std::string when = "step " + std::to_string(step);
        const size_t choice = random() % 10;
        const size_t at = model.empty() ? 0 : random() % model.size();
        if (choice < 4 || model.empty()) {
            const size_t place = random() % (model.size() + 1);
            const std::string entry = text(1 + random() % 20);
            entries.insert(place, entry);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(place), entry);
        } else if (choice < 7) {
            rising = std::min(rising + 1 + random() % 3, model.size());
            const std::string entry = text(1 + random() % 20);
            entries.insert(rising, entry);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(rising), entry);
        } else if (choice == 7) {
            entries.erase(at);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (choice == 8) {
            const std::string entry = text(random() % 2 == 0 ? model[at].size() : 1 + random() % 20);
            entries.replace(at, entry);
            model[at] = entry;
        } else if (model.size() > 40) {
            const size_t cut = model.size() / 2;
            const std::vector<std::string> upper(model.begin() + static_cast<std::ptrdiff_t>(cut), model.end());
            expectSame(entries.slice(cut, model.size()), upper, when + ", the part copied");
            entries.truncate(cut);
            model.resize(cut);
        }
        expectSame(entries, model, when);
    }
}

}  // namespace
