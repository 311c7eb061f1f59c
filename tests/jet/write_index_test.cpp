// Writing into tables with indexes, on a copy of an Access-made file
// (testV2000.mdb, table Table1: a primary key on the text A, an ordinary
// index on the text B): seeded random appends (import and AddNew) and
// deletes keep every index sound (jettool check finds nothing), both
// independent readers read every row, and a row that breaks the primary key
// changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "jet/database.h"
#include "jet/recordset.h"
#include "read/index_tree.h"
#include "write_test_support.h"
#include "read/database_internals.h"

namespace {

using namespace jet_write_test;

const std::string kHeader = "A,B,C,D,E,F,G,H,I\n";
// Words with accents, an apostrophe, a hyphen, a space, a leading digit and a case pair (smith,
// SMITH) give the text indexes varied keys; a word may recur, which the ordinary index on B
// allows.
const char* const kWords[] = {"Müller", "Meier", "Ångström", "café", "o'Neil", "co-op", "Zoë",
                              "Peña", "smith", "SMITH", "x y z", "5th", "naïve"};

struct Row {
    std::string a, b;
    int e = 0;
    int day = 1;
    // The day is padded to two digits: day 5 gives "2001-01-05".
    std::string date() const { return "2001-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day); }
    // The canonical CSV line (C, D, F and H Null, I No).
    std::string line() const {
        // For a = "k3", b = "Zoë", e = 3 and day 5 this gives "k3","Zoë",,,3,,"2001-01-05
        // 00:00:00",,0.
        return "\"" + a + "\",\"" + b + "\",,," + std::to_string(e) + ",,\"" + date() + " 00:00:00\",,0";
    }
};

std::unique_ptr<jet::Database> openWritable(const std::string& path) {
    // On failure this records a test failure and returns null, on which the callers'
    // ASSERT_TRUE(database) stops.
    auto db = jet::Database::open(path, jet::OpenMode::ReadWrite);
    EXPECT_TRUE(db.ok()) << (db.ok() ? "" : db.error().message());
    return db.ok() ? std::move(*db) : nullptr;
}

// The rows the test has written and not deleted, keyed by A, against which the readers' output is
// compared at the end.
class Model {
public:
    // It holds a reference to the test's generator, which deleteRandom also draws from, so the
    // interleaving of fresh and deleteRandom calls fixes every value for seed 14.
    explicit Model(std::mt19937& random) : random_(random) {}

    Row fresh() {
        Row row;
        // next_ rises from 1, so A is k1, k2, and so on: never repeated and never equal to the "a"
        // or "abcdefg" of the rows Access wrote, so the primary key never refuses a fresh row.
        row.e = next_++;
        row.a = "k" + std::to_string(row.e);
        row.b = kWords[random_() % std::size(kWords)];
        // A day from 1 to 28, valid in January.
        row.day = 1 + static_cast<int>(random_() % 28);
        rows_[row.a] = row;
        return row;
    }
    void erase(const std::string& a) { rows_.erase(a); }
    size_t size() const { return rows_.size(); }
    std::vector<std::string> lines() const {
        std::vector<std::string> lines;
        for (const auto& [a, row] : rows_) lines.push_back(row.line());
        std::sort(lines.begin(), lines.end());
        return lines;
    }

private:
    std::mt19937& random_;
    std::map<std::string, Row> rows_;
    int next_ = 1;
};

// Deletes about `count` records chosen at random among the model's (the two
// rows Access wrote stay).
void deleteRandom(jet::Database& db, Model& model, std::mt19937& random, size_t count) {
    auto rs = db.openRecordset("Table1", jet::LockType::Pessimistic);
    ASSERT_TRUE(rs.ok());
    std::set<size_t> chosen;
    while (chosen.size() < count) chosen.insert(random() % (model.size() + 2));
    ASSERT_TRUE(rs->moveFirst().ok());
    // position counts records in recordset order, one per record visited, whether or not that
    // record is deleted.
    for (size_t position = 0; !rs->eof(); ++position) {
        if (chosen.count(position) != 0) {
            auto values = rs->currentValues();
            ASSERT_TRUE(values.ok());
            const std::string a = (*values)[0].asText();
            // The two rows Access wrote are skipped, so a position landing on them deletes nothing
            // and fewer than count rows may go.
            if (a != "abcdefg" && a != "a") {
                ASSERT_TRUE(rs->deleteCurrent().ok()) << a;
                model.erase(a);
            }
        }
        ASSERT_TRUE(rs->moveNext().ok());
    }
}

TEST(JetIndexWrite, SeededAppendsAndDeletesKeepAccessIndexesSound) {
    ScratchDir dir("index-write");
    const std::string db = copySample(dir, "testV2000.mdb");
    std::mt19937 random(14);
    Model model(random);
    // Eight rounds, each appending 400 rows by import and 20 by AddNew, then deleting up to 150,
    // with the file closed at the end of each round before the next import.
    for (int round = 0; round < 8; ++round) {
        std::string csv = "A,B,E,G\n";
        for (int i = 0; i < 400; ++i) {
            Row row = model.fresh();
            csv += "\"" + row.a + "\",\"" + row.b + "\"," + std::to_string(row.e) + "," + row.date() +
                   " 00:00:00\n";
        }
        writeText(dir.file("rows.csv"), csv);
        // The import runs as a separate jettool process on the closed file; the database is opened
        // only after it finishes.
        Output imported = jettool("import " + shellQuoted(db) + " Table1 " + shellQuoted(dir.file("rows.csv")));
        ASSERT_EQ(imported.status, 0) << imported.err;

        auto database = openWritable(db);
        ASSERT_TRUE(database);
        auto rs = database->openRecordset("Table1", jet::LockType::Pessimistic);
        ASSERT_TRUE(rs.ok());
        for (int i = 0; i < 20; ++i) {
            Row row = model.fresh();
            ASSERT_TRUE(rs->addNew().ok());
            ASSERT_TRUE(rs->setField("A", jet::Value::text(row.a)).ok());
            ASSERT_TRUE(rs->setField("B", jet::Value::text(row.b)).ok());
            ASSERT_TRUE(rs->setField("E", jet::Value::longInteger(row.e)).ok());
            ASSERT_TRUE(rs->setField("G", jet::Value::text(row.date() + " 00:00:00")).ok());
            ASSERT_TRUE(rs->update().ok()) << rs->update().error().message();
        }
        deleteRandom(*database, model, random, 150);
        ASSERT_TRUE(database->close().ok());
    }
    Output check = jettool("check " + shellQuoted(db));
    // Status 0 with no output means check reported no finding in any index.
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, "");

    std::vector<std::string> expected = model.lines();
    // The two rows Access wrote, which deleteRandom never removes, in the same canonical form.
    expected.push_back("\"abcdefg\",\"hijklmnop\",2,222,333333333,444.555,\"1974-09-21 00:00:00\",3.5000,1");
    expected.push_back("\"a\",\"b\",0,0,0,0,\"1981-12-12 00:00:00\",0.0000,0");
    expectReadersReadRows(db, "Table1", expected);
}

// A table made here: a primary key on a long, a unique text index and an
// ordinary index on a date.
TEST(JetIndexWrite, SeededAppendsAndDeletesKeepCreatedIndexesSound) {
    ScratchDir dir("index-created");
    const std::string db = dir.file("orders.mdb");
    writeText(dir.file("schema.json"), R"({"tables": [{"name": "Orders", "columns": [
        {"name": "OrderID", "type": "long"}, {"name": "Symbol", "type": "text", "size": 20},
        {"name": "Placed", "type": "datetime"}, {"name": "price", "type": "double"}],
        "primaryKey": ["OrderID"],
        "indexes": [{"name": "BySymbol", "columns": ["Symbol"], "unique": true},
                    {"name": "ByPlaced", "columns": ["Placed"]}]}]})");
    Output created = jettool("create " + shellQuoted(db) + " " + shellQuoted(dir.file("schema.json")));
    ASSERT_EQ(created.status, 0) << created.err;

    std::mt19937 random(1402);
    std::map<int, std::string> rows;  // OrderID: the canonical line
    int next = 0;
    for (int round = 0; round < 4; ++round) {
        std::string csv = "OrderID,Symbol,Placed,price\n";
        for (int i = 0; i < 1000; ++i) {
            // id mod 8 equals the round, so ids of different rounds never meet, and a repeat
            // within a round is skipped below; a draw of 125 in round 2 gives 1002.
            const int id = static_cast<int>(random() % 2000000) * 8 + round;  // unique per round
            if (rows.count(id) != 0) continue;
            // next rises only for rows kept, so every symbol carries a distinct serial and the
            // unique index BySymbol never refuses these imports.
            const std::string symbol = std::string(kWords[random() % std::size(kWords)]) + " " + std::to_string(next++);
            // Months 1 to 9 and days 10 to 19, such as "2002-03-14 12:30:00".
            const std::string placed = "2002-0" + std::to_string(1 + random() % 9) + "-1" +
                                       std::to_string(random() % 10) + " 12:30:00";
            // price is id mod 97 plus .5: id 1002 gives 32.5. The canonical line kept in rows
            // quotes the symbol and the date, as the readers print them.
            csv += std::to_string(id) + ",\"" + symbol + "\"," + placed + "," + std::to_string(id % 97) + ".5\n";
            rows[id] = std::to_string(id) + ",\"" + symbol + "\",\"" + placed + "\"," + std::to_string(id % 97) + ".5";
        }
        writeText(dir.file("rows.csv"), csv);
        Output imported = jettool("import " + shellQuoted(db) + " Orders " + shellQuoted(dir.file("rows.csv")));
        ASSERT_EQ(imported.status, 0) << imported.err;

        auto database = openWritable(db);
        ASSERT_TRUE(database);
        auto rs = database->openRecordset("Orders", jet::LockType::Pessimistic);
        ASSERT_TRUE(rs.ok());
        ASSERT_TRUE(rs->moveFirst().ok());
        while (!rs->eof()) {
            // Each record is deleted with chance one in three, and its OrderID removes it from
            // rows too.
            if (random() % 3 == 0) {
                auto values = rs->currentValues();
                ASSERT_TRUE(values.ok());
                rows.erase((*values)[0].asLong());
                ASSERT_TRUE(rs->deleteCurrent().ok());
            }
            ASSERT_TRUE(rs->moveNext().ok());
        }
        ASSERT_TRUE(database->close().ok());
    }
    Output check = jettool("check " + shellQuoted(db));
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, "");

    std::vector<std::string> expected;
    for (const auto& [id, line] : rows) expected.push_back(line);
    expectReadersReadRows(db, "Orders", expected);

    // A symbol the unique index holds: refused, nothing written.
    const std::string before = readText(db);
    // rows.begin() is the smallest id; its line after the id starts with the quoted symbol, and
    // cutting at the next comma keeps just that, quotes included, such as "Müller 12"; no word in
    // kWords holds a comma.
    const std::string taken = rows.begin()->second.substr(rows.begin()->second.find(',') + 1);
    writeText(dir.file("again.csv"), "OrderID,Symbol\n-1," + taken.substr(0, taken.find(',')) + "\n");
    Output again = jettool("import " + shellQuoted(db) + " Orders " + shellQuoted(dir.file("again.csv")));
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "jettool: " + db + ": table 'Orders': " + dir.file("again.csv") +
                             ": line 2: index 'BySymbol' is unique and already holds " +
                             taken.substr(0, taken.find(',')) + "\n");
    EXPECT_TRUE(readText(db) == before);
}

// Every index's keys, leaf by leaf in order.
std::vector<std::vector<std::string>> indexKeys(const std::string& path, const std::string& table) {
    // Opened in the default mode; each real index is walked leaf by leaf from its firstPage, so
    // the result has one vector per real index in definition order, each in tree order.
    auto db = jet::Database::open(path);
    EXPECT_TRUE(db.ok());
    auto def = (*db)->tableDefinition(table);
    EXPECT_TRUE(def.ok());
    std::vector<std::vector<std::string>> keys;
    for (const auto& index : def->realIndexes) {
        keys.emplace_back();
        jet::IndexLeafWalk walk(jet::DatabaseInternals::pages(**db), (*db)->layout(), index.firstPage);
        while (auto leaf = walk.nextLeaf()) {
            for (const auto& entry : leaf->entries()) keys.back().push_back(entry.key);
        }
    }
    return keys;
}

// The index pages Access wrote, rewritten by deleting the rows and adding
// them again in storage order, hold the same keys in the same order.
TEST(JetIndexWrite, RewrittenAccessIndexesReadBackKeyForKey) {
    ScratchDir dir("index-rewrite");
    const std::string db = copySample(dir, "testV2000.mdb");
    const auto before = indexKeys(db, "Table1");
    // Table1 has two real indexes, and the first holds the keys of the two rows Access wrote.
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(before[0].size(), 2u);
    {
        auto database = openWritable(db);
        ASSERT_TRUE(database);
        auto rs = database->openRecordset("Table1", jet::LockType::Pessimistic);
        ASSERT_TRUE(rs.ok());
        std::vector<std::vector<jet::Value>> rows;
        ASSERT_TRUE(rs->moveFirst().ok());
        // Each row is saved, then deleted, in storage order; the same recordset then takes the
        // saved values back.
        while (!rs->eof()) {
            auto values = rs->currentValues();
            ASSERT_TRUE(values.ok());
            rows.push_back(*values);
            ASSERT_TRUE(rs->deleteCurrent().ok());
            ASSERT_TRUE(rs->moveNext().ok());
        }
        const auto def = database->tableDefinition("Table1");
        for (const auto& row : rows) {
            ASSERT_TRUE(rs->addNew().ok());
            for (size_t i = 0; i < row.size(); ++i) {
                // Fields are set by position: value i goes to the definition's column i, which
                // relies on currentValues returning values in column order.
                ASSERT_TRUE(rs->setField(def->columns[i].name, row[i]).ok());
            }
            ASSERT_TRUE(rs->update().ok()) << rs->update().error().message();
        }
        ASSERT_TRUE(database->close().ok());
    }
    // Equal vectors mean every index holds the same keys in the same leaf order as the pages
    // Access wrote.
    EXPECT_EQ(indexKeys(db, "Table1"), before);
    Output check = jettool("check " + shellQuoted(db));
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, "");
}

// testUnicodeCompV2003.mdb holds a text whose sort codes this engine does
// not know (Japanese): deleting its row still removes the entry Access wrote.
TEST(JetIndexWrite, DeletingARowOfUnknownSortCodesRemovesItsEntry) {
    ScratchDir dir("index-unknown-codes");
    const std::string db = copySample(dir, "testUnicodeCompV2003.mdb");
    {
        auto database = openWritable(db);
        ASSERT_TRUE(database);
        auto rs = database->openRecordset("Table", jet::LockType::Pessimistic);
        ASSERT_TRUE(rs.ok());
        bool deleted = false;
        ASSERT_TRUE(rs->moveFirst().ok());
        // The loop stops at the first row whose second column is the Japanese text; moveNext runs
        // only when nothing was deleted, since the loop ends right after the deletion.
        while (!rs->eof() && !deleted) {
            auto values = rs->currentValues();
            ASSERT_TRUE(values.ok());
            if ((*values)[1].asText() == "漢字仮名交じり文") {
                ASSERT_TRUE(rs->deleteCurrent().ok());
                deleted = true;
            } else {
                ASSERT_TRUE(rs->moveNext().ok());
            }
        }
        // Fails if no row held the text, so the check below cannot pass without a deletion.
        ASSERT_TRUE(deleted);
        ASSERT_TRUE(database->close().ok());
    }
    Output check = jettool("check " + shellQuoted(db));
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, "");
    // The export then lists seven rows.
    EXPECT_EQ(sortedLines(mdbExport(db, "Table").out).size(), 7u);
}

TEST(JetIndexWrite, RowsBreakingTheIndexesChangeNothing) {
    ScratchDir dir("index-refused");
    const std::string db = copySample(dir, "testV2000.mdb");
    const std::string before = readText(db);
    struct Case {
        const char* name;
        std::string csv;
        std::string cause;
    };
    // CSV lines count the header as 1. The cases: a value the table already holds, one value twice
    // in the file (refused at its second line), an empty A read as Null, and a text with unknown
    // sort codes.
    const Case cases[] = {
        {"a primary key value the table holds", "A,B\n\"new\",\"x\"\n\"abcdefg\",\"y\"\n",
         "line 3: index 'PrimaryKey' is unique and already holds \"abcdefg\""},
        {"one value twice in the file", "A,B\n\"twice\",\"x\"\n\"twice\",\"y\"\n",
         "line 3: index 'PrimaryKey' is unique and already holds \"twice\""},
        {"a Null primary key", "A,B\n,\"x\"\n", "line 2: index 'PrimaryKey' does not allow Null in column 'A'"},
        {"a text without known sort codes", "A,B\n\"漢字\",\"x\"\n",
         "line 2: index 'PrimaryKey': the sort codes of \"漢字\" are not known to this engine"},
    };
    for (const auto& c : cases) {
        writeText(dir.file("rows.csv"), c.csv);
        Output r = jettool("import " + shellQuoted(db) + " Table1 " + shellQuoted(dir.file("rows.csv")));
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, "jettool: " + db + ": table 'Table1': " + dir.file("rows.csv") + ": " + c.cause + "\n")
            << c.name;
        EXPECT_TRUE(readText(db) == before) << c.name << ": the file changed";
    }

    auto database = openWritable(db);
    ASSERT_TRUE(database);
    auto rs = database->openRecordset("Table1", jet::LockType::Pessimistic);
    ASSERT_TRUE(rs.ok());
    // "a" is the primary key of one of the rows Access wrote, so Update refuses it with the same
    // cause, prefixed by the file, the table and "Update".
    ASSERT_TRUE(rs->addNew().ok());
    ASSERT_TRUE(rs->setField("A", jet::Value::text("a")).ok());
    EXPECT_EQ(rs->update().error().message(),
              db + ": table 'Table1': Update: index 'PrimaryKey' is unique and already holds \"a\"");
    ASSERT_TRUE(database->close().ok());
    // Closing after the refused Update must not write anything either.
    EXPECT_TRUE(readText(db) == before) << "Update changed the file";
}

}  // namespace
