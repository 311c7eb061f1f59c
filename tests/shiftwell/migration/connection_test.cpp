// A write connection's work reaches the file only at Close, in one step,
// and Abandon leaves the file as it was, on every build; here on an Access
// file whose name goes beyond ASCII.
#include "shiftwell/migration/connection.h"

#include <gtest/gtest.h>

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

}  // namespace
