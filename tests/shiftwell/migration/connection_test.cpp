// A write connection's work reaches the file only at Close, in one step,
// and Abandon leaves the file as it was, on every build; here on an Access
// file whose name goes beyond ASCII.
#include "shiftwell/migration/connection.h"

#include <gtest/gtest.h>

#include <fstream>

#include "file/rollback_journal.h"
#include "shiftwell/migration/provider_errors.h"
#include "test_support/scratch_drive.h"

namespace {

namespace stdfs = std::filesystem;
using shiftwell::migration::Access;
using shiftwell::migration::Connection;

constexpr char kOmega[] = "\xCE\xA9rders.mdb";
// (A literal: GCC 12 takes the string built by + for a read past its end
// under -Warray-bounds in the Windows build.)
constexpr char kOmegaTransfer[] = "\xCE\xA9rders.mdb.transfer";

class ConnectionTest : public ::testing::Test {
protected:
    ConnectionTest() {
        stdfs::copy_file(stdfs::path(JET_SAMPLES_DIR) / "empty.mdb", host(kOmega));
        original = testsupport::readWhole(host(kOmega));
    }
    stdfs::path host(const std::string& name) const {
        return scratch.host() / stdfs::path(std::u8string(name.begin(), name.end()));
    }
    std::string connectionString(const std::string& name) const {
        return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + scratch.at(name) + ";";
    }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : scratch.fs().dir(scratch.at("*.*"), platform::attr::kHidden)) out.push_back(e.name);
        return out;
    }

    testsupport::ScratchDrive scratch;
    std::string original;
};

TEST_F(ConnectionTest, ClosePutsTheWorkInPlaceAndAbandonDropsIt) {
    for (const bool close : {false, true}) {
        Connection connection;
        connection.Open(scratch.fs(), connectionString(kOmega), "Admin", "", Access::Write);
        EXPECT_EQ(files(), (std::vector<std::string>{kOmega, kOmegaTransfer}));
        EXPECT_TRUE(connection.holds(scratch.fs(), scratch.at(kOmega)));
        if (close) {
            connection.Close();
        } else {
            connection.Abandon();
            EXPECT_EQ(testsupport::readWhole(host(kOmega)), original) << "abandoned work never reaches the file";
        }
        EXPECT_FALSE(connection.isOpen());
        EXPECT_EQ(files(), std::vector<std::string>{kOmega}) << (close ? "Close" : "Abandon");
        Connection again;
        again.Open(scratch.fs(), connectionString(kOmega), "Admin", "", Access::Read);
        EXPECT_TRUE(again.isOpen()) << "the file is a database after " << (close ? "Close" : "Abandon");
    }
}

TEST_F(ConnectionTest, AFileThatIsNotThereIsNamedByItsWindowsPath) {
    Connection connection;
    try {
        connection.Open(scratch.fs(), connectionString("None.mdb"), "Admin", "", Access::Write);
        FAIL() << "opened a missing file";
    } catch (const shiftwell::migration::ProviderError& e) {
        EXPECT_EQ(std::string(e.what()), scratch.at("None.mdb") + ": Connection.Open: could not find the file");
    }
    EXPECT_EQ(files(), std::vector<std::string>{kOmega});
}

// A run killed in the middle of a commit into its working copy leaves the
// copy's rollback journal. The next working copy is a new copy of the
// file: the journal, which holds pages of the one before (here page 2 all
// 0xAB and a shorter length), is not undone onto it, and the file that
// Close puts in place is the file as it was.
TEST_F(ConnectionTest, AJournalLeftBesideAnEarlierWorkingCopyIsNotUndoneOntoTheNext) {
    const stdfs::path working = host(kOmegaTransfer);
    const std::u8string workingText = working.u8string();
    {
        jet::RollbackJournal journal(jet::RollbackJournal::pathFor(std::string(workingText.begin(), workingText.end())));
        const std::vector<uint8_t> page(4096, 0xAB);
        const jet::JournalPage pages[] = {{2, page}};
        journal.record(3 * 4096, 4096, pages, true);
    }
    Connection connection;
    connection.Open(scratch.fs(), connectionString(kOmega), "Admin", "", Access::Write);
    connection.Close();
    EXPECT_EQ(testsupport::readWhole(host(kOmega)), original);
    EXPECT_EQ(files(), std::vector<std::string>{kOmega}) << "the journal is gone";
}

// A working copy that a killed run left is replaced by a new copy of the
// file, on Windows as over Linux.
TEST_F(ConnectionTest, AWorkingCopyLeftByAnEarlierRunIsReplaced) {
    std::ofstream(host(kOmegaTransfer), std::ios::binary) << "half a copy of an earlier run";
    Connection connection;
    connection.Open(scratch.fs(), connectionString(kOmega), "Admin", "", Access::Write);
    EXPECT_TRUE(connection.isOpen());
    connection.Close();
    EXPECT_EQ(testsupport::readWhole(host(kOmega)), original);
    EXPECT_EQ(files(), std::vector<std::string>{kOmega});
}

}  // namespace
