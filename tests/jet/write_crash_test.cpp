// Commits cut off at every write. A child process runs one operation (an
// import, an add-tables, a recordset's Update or Delete) on a copy of a
// file and ends itself at the Nth write, truncate or flush of any file,
// where a crash or a kill would end it; or lets that write through half
// way first (a write cut short); or at the operation's end without closing
// the database. For every N, the file then reads as
// before the operation or as after it: through our reader before and
// after the next read-write open, for `checkDatabase`, and, once our
// engine opened it again, for mdb-export and mdb-reader; a further import
// numbers on from the counter of that state. A flush the system refuses
// fails the operation with the cause and leaves the file as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <sstream>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "file/rollback_journal.h"
#include "file/system_file.h"
#include "jet/add_tables.h"
#include "jet/create_schema.h"
#include "jet/csv_export.h"
#include "jet/csv_import.h"
#include "jet/database.h"
#include "jet/database_check.h"
#include "jet/recordset.h"
#include "read/database_internals.h"
#include "write/transaction.h"
#include "write_test_support.h"

namespace {

using namespace jet_write_test;
using jet::SystemFile;

#ifdef _WIN32
TEST(JetWriteCrash, EveryWriteOfACommit) {
    GTEST_SKIP() << "the child processes that end at a write are made with fork(), which Windows does not have";
}
#else

const char* kSchema = R"({"tables": [{"name": "T",
  "columns": [{"name": "ID", "type": "long", "autoNumber": true}, {"name": "Name", "type": "text", "size": 40},
              {"name": "Note", "type": "memo"}],
  "primaryKey": ["ID"], "indexes": [{"name": "ByName", "columns": ["Name"]}]}]})";

const char* kAddedSchema = R"({"tables": [{"name": "U",
  "columns": [{"name": "K", "type": "long", "autoNumber": true}, {"name": "V", "type": "text"}],
  "primaryKey": ["K"]}]})";

// Rows without an ID (numbered by the table), names in no order, memos
// long enough to need pages of their own now and then.
std::string rowsCsv(int first, int count) {
    std::string csv = "Name,Note\n";
    for (int i = first; i < first + count; ++i) {
        csv += "\"name " + std::to_string(i * 7919 % 1000) + "\",\"" +
               std::string(i % 9 == 0 ? 3000 : 40, static_cast<char>('a' + i % 26)) + "\"\n";
    }
    return csv;
}

// What the hook does, process-wide (the hook is a plain function).
struct FaultPlan {
    int operations = 0;  // writes, truncates and flushes so far
    int flushes = 0;
    int endBefore = 0;     // the process ends before this operation
    int shortWrite = 0;    // this operation, a write, goes half way
    int failFlush = 0;     // this flush fails
};
FaultPlan plan;
std::vector<SystemFile::Operation> seenOperations;  // so far, in order

SystemFile::Fault faultHook(SystemFile::Operation operation) {
    ++plan.operations;
    seenOperations.push_back(operation);
    if (plan.operations == plan.endBefore) _exit(0);
    if (operation == SystemFile::Operation::Flush && ++plan.flushes == plan.failFlush) return SystemFile::Fault::Fail;
    if (operation == SystemFile::Operation::Write && plan.operations == plan.shortWrite) {
        return SystemFile::Fault::ShortWrite;
    }
    return SystemFile::Fault::None;
}

class PlannedFaults {
public:
    explicit PlannedFaults(FaultPlan p) {
        plan = p;
        seenOperations.clear();
        SystemFile::setFaultHook(faultHook);
    }
    ~PlannedFaults() { SystemFile::setFaultHook(nullptr); }
};

jet::Status importRows(const std::string& db, const std::string& csv) {
    auto opened = jet::Database::open(db, jet::OpenMode::ReadWrite);
    if (!opened) return opened.error();
    std::istringstream in(csv);
    auto imported = jet::importCsv(**opened, "T", in, "rows.csv");
    if (!imported) return imported.error();
    return (*opened)->close();
}

// The operations, each as the tools and the upgrade run them. A
// recordset's writes are not closed: they hold once Update returns.
struct Scenario {
    const char* name;
    std::function<jet::Status(const std::string&)> run;
};

const Scenario kScenarios[] = {
    {"import", [](const std::string& db) { return importRows(db, rowsCsv(100, 90)); }},
    {"add-tables",
     [](const std::string& db) -> jet::Status {
         auto opened = jet::Database::open(db, jet::OpenMode::ReadWrite);
         if (!opened) return opened.error();
         auto schema = jet::parseSchemaJson(kAddedSchema, "add.json");
         if (!schema) return schema.error();
         if (jet::Status added = jet::addTables(**opened, *schema, 45000.5); !added) return added;
         return (*opened)->close();
     }},
    {"recordset Update",
     [](const std::string& db) -> jet::Status {
         auto opened = jet::Database::open(db, jet::OpenMode::ReadWrite);
         if (!opened) return opened.error();
         auto rs = (*opened)->openRecordset("T", jet::LockType::Optimistic);
         if (!rs) return rs.error();
         jet::Status s = rs->addNew();
         if (s) s = rs->setField("Name", jet::Value::text("added by a recordset"));
         if (s) s = rs->setField("Note", jet::Value::text(std::string(5000, 'r')));
         return s ? rs->update() : s;
     }},
    {"recordset Delete",
     [](const std::string& db) -> jet::Status {
         auto opened = jet::Database::open(db, jet::OpenMode::ReadWrite);
         if (!opened) return opened.error();
         auto rs = (*opened)->openRecordset("T", jet::LockType::Optimistic);
         if (!rs) return rs.error();
         for (int i = 0; i < 9 && !rs->eof(); ++i) (void)rs->moveNext();  // a row with a long memo
         return rs->deleteCurrent();
     }},
};

// Every user table, as our reader exports it (read-only).
std::string ourView(const std::string& db) {
    auto opened = jet::Database::open(db);
    if (!opened) return "cannot open: " + opened.error().message();
    std::ostringstream out;
    auto names = (*opened)->userTableNames();
    if (!names) return "no catalog: " + names.error().message();
    for (const std::string& name : *names) {
        out << "table " << name << "\n";
        if (jet::Status s = jet::exportCsv(**opened, name, out); !s) out << "fails: " << s.error().message();
    }
    return out.str();
}

std::vector<std::string> checkFindings(const std::string& db) {
    auto opened = jet::Database::open(db);
    if (!opened) return {"cannot open: " + opened.error().message()};
    auto findings = jet::checkDatabase(**opened);
    return findings ? *findings : std::vector<std::string>{"check fails: " + findings.error().message()};
}

// Table T and the table list as the two independent readers print them.
std::string theirView(const std::string& db) {
    const Output exported = mdbExport(db, "T");
    const Output read = mdbReader(db, "T");
    const Output readTables = mdbReader(db);
    return "mdb-export:\n" + exported.out + exported.err + mdbTables(db).out + "mdb-reader:\n" + read.out + read.err +
           readTables.out + readTables.err;
}

// The two states a cut-off operation may leave, each as the readers see it
// and after a further import.
struct Outcome {
    std::string ours;
    std::string theirs;
    std::string furtherImport;
};

std::string furtherImport(const std::string& db) {
    jet::Status s = importRows(db, "Name,Note\n\"later\",\"x\"\n");
    return s ? ourView(db) : "further import fails: " + s.error().message();
}

Outcome outcomeOf(const std::string& db) {
    Outcome o{ourView(db), theirView(db), ""};
    o.furtherImport = furtherImport(db);
    return o;
}

class JetWriteCrash : public ::testing::Test {
protected:
    void SetUp() override {
        writeText(dir.file("schema.json"), kSchema);
        ASSERT_EQ(jettool("create " + shellQuoted(base) + " " + shellQuoted(dir.file("schema.json"))).status, 0);
        ASSERT_TRUE(importRows(base, rowsCsv(0, 60)));
    }

    std::string freshCopy(const std::string& name) const {
        const std::string copy = dir.file(name);
        std::filesystem::copy_file(base, copy, std::filesystem::copy_options::overwrite_existing);
        return copy;
    }

    // Runs the operation on a copy in a child that ends as the plan says
    // (or, planned past its last write, at its end without closing
    // anything).
    std::string cutOff(const Scenario& s, FaultPlan p, bool runsToItsEnd = false) const {
        const std::string db = freshCopy("cut.mdb");
        const pid_t child = fork();
        if (child == 0) {
            SystemFile::setFaultHook(faultHook);
            plan = p;
            (void)s.run(db);
            _exit(3);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (runsToItsEnd ? 3 : 0))
            << "the child did not end where planned";
        return db;
    }

    ScratchDir dir{"write-crash"};
    const std::string base = dir.file("base.mdb");
};

TEST_F(JetWriteCrash, EveryWriteOfACommitLeavesTheFileAsBeforeOrAsAfter) {
    for (const Scenario& s : kScenarios) {
        SCOPED_TRACE(s.name);
        const Outcome before = outcomeOf(freshCopy("before.mdb"));
        const std::string done = freshCopy("after.mdb");
        std::vector<SystemFile::Operation> operations;
        {
            PlannedFaults counting({});
            ASSERT_TRUE(s.run(done));
            operations = seenOperations;
        }
        const Outcome after = outcomeOf(done);
        ASSERT_NE(before.ours, after.ours);
        const int count = static_cast<int>(operations.size());
        for (int n = 1; n <= count + 1; ++n) {
            for (bool torn : {false, true}) {
                if (torn && (n > count || operations[static_cast<size_t>(n - 1)] != SystemFile::Operation::Write)) {
                    continue;
                }
                SCOPED_TRACE("ended before operation " + std::to_string(torn ? n + 1 : n) +
                             (torn ? ", operation " + std::to_string(n) + " written half way" : ""));
                FaultPlan cut;
                cut.endBefore = torn ? n + 1 : n;
                cut.shortWrite = torn ? n : 0;
                const std::string db = cutOff(s, cut, n > count);
                const std::string seen = ourView(db);
                const bool asBefore = seen == before.ours;
                EXPECT_TRUE(asBefore || seen == after.ours) << firstDifference(after.ours, seen);
                // What returned holds, closed or not.
                if (n > count) {
                    EXPECT_EQ(firstDifference(after.ours, seen), "");
                }
                EXPECT_EQ(checkFindings(db), std::vector<std::string>{});
                {
                    auto reopened = jet::Database::open(db, jet::OpenMode::ReadWrite);
                    ASSERT_TRUE(reopened) << reopened.error().message();
                    ASSERT_TRUE((*reopened)->close());
                }
                EXPECT_FALSE(std::filesystem::exists(jet::RollbackJournal::pathFor(db)));
                const Outcome& expected = asBefore ? before : after;
                EXPECT_EQ(firstDifference(expected.ours, ourView(db)), "");
                if (!torn) {
                    EXPECT_EQ(firstDifference(expected.theirs, theirView(db)), "");
                }
                EXPECT_EQ(firstDifference(expected.furtherImport, furtherImport(db)), "");
                EXPECT_EQ(checkFindings(db), std::vector<std::string>{});
            }
        }
    }
}

TEST_F(JetWriteCrash, ARefusedFlushFailsTheImportAndLeavesTheFileAsBefore) {
    const std::string journal = jet::RollbackJournal::pathFor(dir.file("cut.mdb"));
    const std::string cause = ": Input/output error";
    const std::string importFails = dir.file("cut.mdb") + ": table 'T': ";
    // The flushes of an import, in their order.
    const std::pair<const char*, std::string> cases[] = {
        {"the journal", importFails + "cannot flush the rollback journal " + journal + " to disk" + cause},
        {"the new pages", importFails + "cannot flush the file to disk" + cause},
        {"the changed pages", importFails + "cannot flush the file to disk" + cause},
        {"the journal invalidated", importFails + "cannot flush the rollback journal " + journal + " to disk" + cause},
        {"the close", dir.file("cut.mdb") + ": cannot flush the file to disk" + cause},
    };
    const std::string before = ourView(base);
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].first);
        const std::string db = freshCopy("cut.mdb");
        jet::Status s;
        {
            FaultPlan failing;
            failing.failFlush = static_cast<int>(k + 1);
            PlannedFaults faults(failing);
            s = importRows(db, rowsCsv(100, 90));
        }
        ASSERT_FALSE(s);
        EXPECT_EQ(s.error().kind(), jet::ErrorKind::Io);
        EXPECT_EQ(s.error().message(), cases[k].second);
        if (k + 1 < std::size(cases)) {
            EXPECT_EQ(firstDifference(before, ourView(db)), "");
        }
        EXPECT_FALSE(std::filesystem::exists(journal));
        EXPECT_EQ(checkFindings(db), std::vector<std::string>{});
        EXPECT_TRUE(importRows(db, rowsCsv(200, 3)));
    }
}

// What a reader that does not know the journal (Access) finds in a file
// whose commit was cut off: page 1 marks pages in use before any page of
// the commit goes out, and marks pages free after every other page.
TEST_F(JetWriteCrash, PageOneMarksPagesInUseFirstAndFreeLast) {
    const std::vector<uint8_t> original = [&] {
        std::ifstream in(base, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    constexpr size_t kPage = 4096;
    // A data page of a table; the bytes of page 1's map of free pages (its
    // one row: a type byte, the first page, then the bits) that hold the
    // first pages (in use) and the last (past the end of the file: free).
    uint32_t dataPage = 0;
    for (uint32_t p = 2; p * kPage < original.size() && dataPage == 0; ++p) {
        if (original[p * kPage] == 0x01 && original[p * kPage + 4] != 0) dataPage = p;
    }
    ASSERT_NE(dataPage, 0u);
    const size_t mapRow = kPage + (original[kPage + 14] | (original[kPage + 15] & 0x1F) << 8);
    const size_t firstPagesByte = mapRow + 5;
    const size_t lastPagesByte = 2 * kPage - 1;
    struct Case {
        const char* name;
        size_t at;  // the byte of page 1 changed
        uint8_t after;
        bool pageOneFirst;
    };
    const Case cases[] = {
        {"marks pages in use", lastPagesByte, static_cast<uint8_t>(original[lastPagesByte] & 0xF0), true},
        {"marks pages free", firstPagesByte, static_cast<uint8_t>(original[firstPagesByte] | 0xF0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.after, original[c.at]) << "a map byte with the bits to change";
        const Scenario commit{c.name, [&](const std::string& db) -> jet::Status {
                                  auto opened = jet::Database::open(db, jet::OpenMode::ReadWrite);
                                  if (!opened) return opened.error();
                                  jet::wr::WriteTransaction tx(jet::DatabaseInternals::pages(**opened),
                                                               (*opened)->layout());
                                  tx.modify(1).bytes().setU8(c.at - kPage, c.after);
                                  tx.modify(dataPage).bytes().setU8(kPage - 1, 0x5A);
                                  tx.commit();
                                  return {};
                              }};
        int operations = 0;
        {
            PlannedFaults counting({});
            ASSERT_TRUE(commit.run(freshCopy("counted.mdb")));
            operations = static_cast<int>(seenOperations.size());
        }
        int pageOneSeenAlone = 0;
        int dataSeenAlone = 0;
        for (int n = 1; n <= operations; ++n) {
            FaultPlan cut;
            cut.endBefore = n;
            const std::string db = cutOff(commit, cut);
            std::ifstream in(db, std::ios::binary);
            const std::vector<uint8_t> left(std::istreambuf_iterator<char>(in), {});
            const bool pageOneWritten = left[c.at] == c.after;
            const bool dataWritten = left[dataPage * kPage + kPage - 1] == 0x5A;
            pageOneSeenAlone += pageOneWritten && !dataWritten;
            dataSeenAlone += dataWritten && !pageOneWritten;
        }
        EXPECT_EQ(dataSeenAlone > 0, !c.pageOneFirst);
        EXPECT_EQ(pageOneSeenAlone > 0, c.pageOneFirst);
    }
}

// A new file in the place of one whose commit was cut off does not get the
// old file's pages back from its journal.
TEST_F(JetWriteCrash, ANewFileInThePlaceOfACutOffOneLeavesItsJournalBehind) {
    FaultPlan cut;
    cut.endBefore = 4;  // after the journal and page 1
    const std::string db = cutOff(kScenarios[0], cut);
    ASSERT_TRUE(std::filesystem::exists(jet::RollbackJournal::pathFor(db)));
    ASSERT_EQ(jettool("create " + shellQuoted(db) + " " + shellQuoted(dir.file("schema.json"))).status, 0);
    EXPECT_FALSE(std::filesystem::exists(jet::RollbackJournal::pathFor(db)));
    ASSERT_TRUE(importRows(db, "Name,Note\n\"first\",\"x\"\n"));
    EXPECT_EQ(ourView(db), "table T\nID,Name,Note\n1,\"first\",\"x\"\n");
    EXPECT_EQ(checkFindings(db), std::vector<std::string>{});
}
#endif

}  // namespace
