// The rewrite of the market-data index DataTables\Q_IDX1.BTR.
#include "platform/vb_error.h"
#include "relocation_test_support.h"
#include "shiftwell/relocation/market_index.h"
#include "world/btr_record.h"

namespace {

constexpr char kIndex[] = "D:\\Inst\\DataTables\\Q_IDX1.BTR";
constexpr char kNew[] = "C:\\users\\me\\Documents\\Data\\CLCDATA\\";

class MarketIndex : public reltest::PhaseSandbox {
protected:
    // The old shared folder is passed in lower case with no trailing backslash, while the records
    // spell it in other cases and mostly with one. The expected matches therefore rely on the
    // rewrite ignoring both case and the trailing separator.
    std::size_t rewrite(const std::string& newFolder = kNew) {
        return shiftwell::rewriteMarketIndex(*fs, kIndex, "c:\\data\\clcdata", newFolder);
    }
};

TEST_F(MarketIndex, RecordsNamingTheOldSharedFolderTakeTheNewOneAndNothingElseChanges) {
    const std::string r1 = world::makeBtrRecord("C:\\DATA\\CLCDATA\\", 1);
    const std::string r2 = world::makeBtrRecord("D:\\Quotes\\", 2);
    const std::string r3 = world::makeBtrRecord("c:\\data\\clcdata\\Stocks\\", 3);
    box.writeFile(kIndex, r1 + r2 + r3);
    EXPECT_EQ(rewrite(), 2u);
    const std::string after = box.readFile(kIndex);
    ASSERT_EQ(after.size(), 3 * 341u);
    std::string expected1 = r1;
    // The new folder is 35 bytes, so the rewritten field is those bytes followed by 220 spaces.
    expected1.replace(31, 255, std::string(kNew) + std::string(255 - std::string(kNew).size(), ' '));
    std::string expected3 = r3;
    // r3 named a subfolder of the old folder, yet it takes exactly the same field as r1. The whole
    // path is replaced and the Stocks part is dropped.
    expected3.replace(31, 255, expected1.substr(31, 255));
    EXPECT_EQ(after.substr(0, 341), expected1);
    EXPECT_EQ(after.substr(341, 341), r2);
    EXPECT_EQ(after.substr(682, 341), expected3);
}

TEST_F(MarketIndex, AShortTailPastTheLastRecordIsLeftAlone) {
    const std::string tail(18, '\x7f');
    // Records are 341 bytes, with the folder in a 255-byte field at offset 31. Here r1 and r3 name
    // the old folder and r2 does not, so two records change.
    box.writeFile(kIndex, world::makeBtrRecord("C:\\Data\\CLCDATA", 1) +
                              world::makeBtrRecord("C:\\Data\\CLCDATA\\X", 2) + tail);
    EXPECT_EQ(rewrite(), 2u);
    const std::string after = box.readFile(kIndex);
    // Two records make 682 bytes. The 18-byte tail brings the file to 700 and is not treated as a
    // partial record.
    ASSERT_EQ(after.size(), 700u);
    EXPECT_EQ(after.substr(682), tail);
    // A record naming a further component under the old folder still takes exactly the new folder.
    EXPECT_EQ(world::btrRecordPath(after.substr(341, 341)), kNew);
}

TEST_F(MarketIndex, AMissingIndexIsCreatedEmpty) {
    box.makeFolder("D:\\Inst\\DataTables");
    EXPECT_EQ(rewrite(), 0u);
    EXPECT_EQ(box.readFile(kIndex), "");
}

TEST_F(MarketIndex, AMissingDataTablesFolderIsError76) {
    box.makeFolder("D:\\Inst");
    try {
        rewrite();
        FAIL() << "no error";
    } catch (const platform::VbError& error) {
        EXPECT_EQ(error.number(), 76);
    }
}

TEST_F(MarketIndex, TheNewFolderIsStoredInWindows1252) {
    box.writeFile(kIndex, world::makeBtrRecord("C:\\Data\\CLCDATA", 1));
    rewrite("C:\\users\\Ren\xc3\xa9\\Documents\\Data\\CLCDATA\\");
    EXPECT_EQ(box.readFile(kIndex).substr(31, 17), "C:\\users\\Ren\xe9\\Doc");
}

TEST_F(MarketIndex, AFolderWindows1252CannotHoldIsAnErrorAndNoRecordChanges) {
    const std::string record = world::makeBtrRecord("C:\\Data\\CLCDATA", 1);
    box.writeFile(kIndex, record);
    try {
        rewrite("C:\\users\\\xe5\x90\x8d\\Documents\\Data\\CLCDATA\\");
        FAIL() << "no error";
    } catch (const platform::VbError& error) {
        EXPECT_EQ(error.number(), 52);
        EXPECT_EQ(std::string(error.what()),
                  "Bad file name or number: rewriteMarketIndex: C:\\users\\\xe5\x90\x8d\\Documents\\Data\\CLCDATA\\ "
                  "has a character Windows-1252 cannot hold");
    }
    // The character check happens before anything is written, so the index read back is byte for
    // byte the original.
    EXPECT_EQ(box.readFile(kIndex), record);
}

}  // namespace
