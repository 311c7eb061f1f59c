// The verified copy on every build: what a copy and a second name leave,
// the run time's numbers for the same faults, and what a failed or dropped
// copy leaves behind (nothing). The cases speak Windows paths only, in a
// scratch folder (see test_support/scratch_drive.h).
#include "shiftwell/relocation/verified_copy.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "platform/attributes.h"
#include "platform/files.h"
#include "platform/host_entry.h"
#include "platform/vb_error.h"
#include "test_support/scratch_drive.h"

namespace {

using platform::attr::kDirectory;
using platform::attr::kHidden;
using platform::attr::kReadOnly;
using Lines = std::vector<std::string>;

class VerifiedCopyTest : public ::testing::Test {
protected:
    VerifiedCopyTest() : fs(scratch.fs()), copier(fs, ledger) {
        fs.mkDir(at("S"));
        fs.mkDir(at("S\\Folder"));
        fs.mkDir(at("T"));
        write("S\\Orders.mdb", "orders of the old installation");
        write("S\\\xCE\xA9mega.txt", "omega");
        write("S\\Locked.txt", "locked");
        fs.setAttr(at("S\\Locked.txt"), kReadOnly);
    }
    std::string at(std::string_view relative) const { return scratch.at(relative); }
    void write(std::string_view relative, std::string_view content) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(content.data());
        platform::writeBinaryFile(fs, at(relative), bytes, content.size());
    }
    std::string read(std::string_view relative) const {
        const auto bytes = platform::readBinaryFile(fs, at(relative));
        return std::string(bytes.begin(), bytes.end());
    }
    // Every file in the folder, hidden ones too.
    Lines names(std::string_view relative) const {
        Lines out;
        for (const auto& e : fs.dir(at(relative) + "\\*.*", kHidden | platform::attr::kSystem)) out.push_back(e.name);
        return out;
    }
    bool oneFile(std::string_view a, std::string_view b) const {
        const auto ea = platform::hostEntry(*fs.findHost(at(a)));
        const auto eb = platform::hostEntry(*fs.findHost(at(b)));
        return ea && eb && ea->identity == eb->identity;
    }
    static int errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const platform::VbError& e) {
            return e.number();
        }
        return 0;
    }

    testsupport::ScratchDrive scratch;
    platform::FileSystem& fs;
    shiftwell::CopyLedger ledger;
    shiftwell::VerifiedCopier copier;
};

TEST_F(VerifiedCopyTest, ACopyTakesItsNameOnlyAtTheCommit) {
    write("T\\Orders.mdb", "older");
    copier.copy(at("S\\Orders.mdb"), at("T\\orders.MDB"));
    copier.copy(at("S\\\xCE\xA9mega.txt"), at("T\\\xCE\xA9mega.txt"));
    EXPECT_EQ(read("T\\Orders.mdb"), "older") << "the old file stays until the commit";
    EXPECT_FALSE(ledger.verified(at("S\\Orders.mdb")));
    EXPECT_EQ(copier.commit(), 0u);
    EXPECT_EQ(names("T"), (Lines{"Orders.mdb", "\xCE\xA9mega.txt"})) << "the name as it was, no temporary left";
    EXPECT_EQ(read("T\\Orders.mdb"), "orders of the old installation");
    EXPECT_EQ(read("T\\\xCE\xA9mega.txt"), "omega");
    EXPECT_FALSE(oneFile("S\\Orders.mdb", "T\\Orders.mdb")) << "a copy is a file of its own";
    EXPECT_EQ(fs.getAttr(at("T\\Orders.mdb")) & kHidden, 0) << "a copy that took its name shows";
    EXPECT_TRUE(ledger.verified(at("s\\orders.mdb")));
    EXPECT_EQ(ledger.size(), 2u);
}

TEST_F(VerifiedCopyTest, ARelocationOnOneDriveIsASecondNameOfTheFile) {
    copier.relocate(at("S\\Orders.mdb"), at("T\\Orders.mdb"));
    EXPECT_EQ(copier.commit(), 0u);
    EXPECT_TRUE(oneFile("S\\Orders.mdb", "T\\Orders.mdb"));
    EXPECT_EQ(names("T"), Lines{"Orders.mdb"});
    EXPECT_TRUE(ledger.verified(at("S\\Orders.mdb")));
    // A second run finds the name in place and takes it as the copy.
    copier.relocate(at("S\\Orders.mdb"), at("T\\Orders.mdb"));
    EXPECT_EQ(copier.commit(), 0u);
    EXPECT_TRUE(oneFile("S\\Orders.mdb", "T\\Orders.mdb"));
    EXPECT_EQ(names("T"), Lines{"Orders.mdb"});
}

TEST_F(VerifiedCopyTest, AReadOnlyFileIsCopiedReadOnly) {
    copier.copyNow(at("S\\Locked.txt"), at("T\\Locked.txt"));
    EXPECT_EQ(read("T\\Locked.txt"), "locked");
    EXPECT_EQ(fs.getAttr(at("T\\Locked.txt")) & (kReadOnly | kHidden), kReadOnly);
}

TEST_F(VerifiedCopyTest, TheSameFaultGivesTheSameNumberAndLeavesNothing) {
    write("T\\Old.txt", "old");
    fs.mkDir(at("T\\Sub"));
    write("T\\Locked.txt", "locked");
    fs.setAttr(at("T\\Locked.txt"), kReadOnly);
    const struct {
        const char* what;
        const char* from;
        const char* to;
        int number;
    } cases[] = {
        {"a missing source", "S\\None.mdb", "T\\None.mdb", 53},
        {"a source in a missing folder", "None\\a.txt", "T\\a.txt", 53},
        {"a folder as the source", "S\\Folder", "T\\Folder", 53},
        {"a target in a missing folder", "S\\Orders.mdb", "None\\Orders.mdb", 76},
        {"a folder as the target", "S\\Orders.mdb", "T\\Sub", 75},
        {"a read-only target", "S\\Orders.mdb", "T\\Locked.txt", 75},
        {"the source itself under another spelling", "S\\Orders.mdb", "s\\ORDERS.mdb", 75},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf([&] { copier.copy(at(c.from), at(c.to)); }), c.number) << c.what;
        EXPECT_EQ(errorOf([&] { copier.relocate(at(c.from), at(c.to)); }), c.number) << c.what << " (relocate)";
    }
    EXPECT_EQ(copier.commit(), 0u);
    EXPECT_EQ(names("T"), (Lines{"Locked.txt", "Old.txt"}));
    EXPECT_EQ(read("S\\Orders.mdb"), "orders of the old installation");
    EXPECT_EQ(ledger.size(), 0u);
}

TEST_F(VerifiedCopyTest, AFailedWriteLeavesNoTemporaryAndNoLedgerEntry) {
    const struct {
        const char* what;
        int err;
        int number;
    } cases[] = {
        {"a full disk", ENOSPC, 61},
        {"a read error", EIO, 57},
    };
    for (const auto& c : cases) {
        copier.setFault([&](std::string_view) { return c.err; });
        EXPECT_EQ(errorOf([&] { copier.copy(at("S\\Orders.mdb"), at("T\\Orders.mdb")); }), c.number) << c.what;
        EXPECT_EQ(errorOf([&] { copier.relocate(at("S\\Orders.mdb"), at("T\\Orders.mdb")); }), c.number)
            << c.what << " (relocate)";
        EXPECT_EQ(copier.commit(), 0u) << c.what;
        EXPECT_EQ(names("T"), Lines{}) << c.what;
        EXPECT_EQ(ledger.size(), 0u) << c.what;
    }
}

TEST_F(VerifiedCopyTest, DroppedCopiesLeaveNothing) {
    copier.copy(at("S\\Orders.mdb"), at("T\\Orders.mdb"));
    copier.relocate(at("S\\\xCE\xA9mega.txt"), at("T\\\xCE\xA9mega.txt"));
    copier.discard();
    EXPECT_EQ(copier.commit(), 0u);
    EXPECT_EQ(names("T"), Lines{});
    EXPECT_EQ(ledger.size(), 0u);
    EXPECT_EQ(read("S\\\xCE\xA9mega.txt"), "omega");
}

}  // namespace
