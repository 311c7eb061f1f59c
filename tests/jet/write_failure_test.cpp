// A write the system refuses in the middle of a session: Update fails, and
// the same open database still reads every earlier row (its page cache
// holds what the file holds), appends again once the file may grow, and
// another process reads the same rows from the file.
#include <gtest/gtest.h>

#include <filesystem>

#include "jet/database.h"
#include "jet/recordset.h"
#include "test_support/file_size_limit.h"
#include "write_orders_data.h"
#include "write_test_support.h"

namespace {

using namespace jet_write_test;

#ifdef _WIN32
// The limit that makes a write fail here is RLIMIT_FSIZE, which this platform lacks, so the test
// only reports itself skipped.
TEST(JetWriteFailure, UpdateThatCannotGrowTheFileLeavesTheSessionReadingItsRows) {
    GTEST_SKIP() << "the refused write is made with a POSIX file size limit (RLIMIT_FSIZE), "
                    "which Windows does not have";
}
#else
using testsupport::FileSizeLimit;

// Opens a new recordset and collects the Plain text of every row in recordset order. If the open
// fails, the result is empty and the expectation fails.
std::vector<std::string> plainColumn(jet::Database& db) {
    std::vector<std::string> met;
    auto rs = db.openRecordset("Orders");
    EXPECT_TRUE(rs.ok()) << rs.error().message();
    for (; rs.ok() && !rs->eof(); (void)rs->moveNext()) met.push_back(rs->field("Plain")->asText());
    return met;
}

TEST(JetWriteFailure, UpdateThatCannotGrowTheFileLeavesTheSessionReadingItsRows) {
    ScratchDir dir("write-failure");
    writeText(dir.file("schema.json"), kOrdersSchema);
    const std::string path = dir.file("orders.mdb");
    ASSERT_EQ(jettool("create " + shellQuoted(path) + " " + shellQuoted(dir.file("schema.json"))).status, 0);
    writeText(dir.file("rows.csv"), ordersCsv(0, 40));
    ASSERT_EQ(jettool("import " + shellQuoted(path) + " Orders " + shellQuoted(dir.file("rows.csv"))).status, 0);

    auto db = jet::Database::open(path, jet::OpenMode::ReadWrite);
    ASSERT_TRUE(db.ok()) << db.error().message();
    std::vector<std::string> expected = plainColumn(**db);
    ASSERT_EQ(expected.size(), 40u);
    auto rs = (*db)->openRecordset("Orders", jet::LockType::Optimistic);
    ASSERT_TRUE(rs.ok()) << rs.error().message();
    // Adds one row. Each step runs only while the ones before it succeeded, and the first failing
    // status is returned.
    auto add = [&rs](const std::string& plain) {
        jet::Status status = rs->addNew();
        if (status) status = rs->setField("Plain", jet::Value::text(plain));
        // A 9000-character Note makes each row take long-value space, so the file soon reaches the
        // size limit.
        if (status) status = rs->setField("Note", jet::Value::text(std::string(9000, 'n')));
        return status ? rs->update() : status;
    };

    // A default Status counts as success. The loop below therefore runs until an add is refused or
    // 100 rows are in.
    jet::Status failed;
    {
        // The file may grow by only 64 KiB past its present size. The limit is lifted when `limit`
        // goes out of scope at the closing brace.
        FileSizeLimit limit(std::filesystem::file_size(path) + 64 * 1024);
        for (int i = 0; i < 100 && failed; ++i) {
            const std::string plain = "more " + std::to_string(i);
            failed = add(plain);
            // Only rows whose Update succeeded are expected back.
            if (failed) expected.push_back(plain);
        }
    }
    ASSERT_FALSE(failed) << "the file was allowed to grow by every update";
    // `rfind` with position 0 checks that the message begins with the path, the table and the
    // operation.
    EXPECT_EQ(failed.error().message().rfind(path + ": table 'Orders': Update: ", 0), 0u)
        << failed.error().message();
    EXPECT_GT(expected.size(), 40u);  // some updates went in before the limit
    // The refused Update must leave the session reading exactly the earlier rows.
    EXPECT_EQ(plainColumn(**db), expected);

    // Once the limit is lifted, the same recordset must append again.
    ASSERT_TRUE(add("after").ok());
    expected.push_back("after");
    EXPECT_EQ(plainColumn(**db), expected);
    rs->close();
    ASSERT_TRUE((*db)->close().ok());
    // Releases the database so that the reopen below reads only what the file holds.
    db->reset();

    auto reopened = jet::Database::open(path);
    ASSERT_TRUE(reopened.ok()) << reopened.error().message();
    EXPECT_EQ(plainColumn(**reopened), expected);
    // `jetExport` runs as another process, which reads the same rows from the file.
    EXPECT_EQ(jetExport(path, "Orders").status, 0);
}
#endif

}  // namespace
