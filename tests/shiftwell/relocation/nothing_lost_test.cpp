// Nothing is lost: a removal deletes only files this run copied and checked;
// a file whose copy failed stays where it was and is reported once.
#include <cerrno>
#include <filesystem>

#include "platform/vb_error.h"
#include "relocation_test_support.h"
#include "world/standard_world.h"

namespace {

using Lines = std::vector<std::string>;

class NothingLost : public reltest::PhaseSandbox {
protected:
    // Every test starts from the standard world, which holds the D:\Trading\Stocks installation
    // used below.
    NothingLost() { world::buildWorld(box, world::standardWorldSpec()); }

    std::string program() const { return programFiles() + "\\Quorvanta-01-Stocks"; }
    std::string data() const { return documents() + "\\Quorvanta-01-Stocks"; }

    // What the run does for one relocated installation: copy, then remove
    // the old folder and strip the program folder.
    void relocateAndRemove() {
        std::string oldPath = "D:\\Trading\\Stocks\\", dataPath;
        // These tests treat a false result from CreateNewAndMove as success. The old path carries
        // its trailing backslash, while the removals below name the folder without one.
        ASSERT_FALSE(relocation->CreateNewAndMove(true, oldPath, dataPath, program()));
        deployment->RemoveFolderTree("D:\\Trading\\Stocks", true);
        deployment->RemoveFolderTree(program(), false);
    }
    void failCopiesOf(const std::string& source, int err) {
        // The fault hook receives each copy's source path. An exact match yields the errno and
        // anything else yields 0, which lets the copy go ahead.
        copier->setFault([source, err](std::string_view from) { return from == source ? err : 0; });
    }
    // Hidden temporaries and files left in a folder tree.
    Lines leftovers(const std::string& folder) const {
        Lines out;
        for (const std::string& entry : tree(folder)) {
            // Copies in progress carry the .~qvcopy marker in their names, so any entry containing
            // it is a temporary left behind.
            if (entry.find(".~qvcopy") != std::string::npos) out.push_back(entry);
        }
        return out;
    }
};

TEST_F(NothingLost, AfterACleanRelocationOnlyHiddenFilesHoldTheOldFolder) {
    relocateAndRemove();
    // Every ordinary file was copied and verified, so the removal took all of them and only
    // desktop.ini remains.
    EXPECT_EQ(tree("D:\\Trading\\Stocks"), Lines{"desktop.ini"});
    EXPECT_EQ(tree(program()), (Lines{"Quorvanta.Exe", "Setup.EXE", "im32.dll", "vbis5032.dll"}));
    EXPECT_TRUE(processingStarting("Kept").empty());
}

TEST_F(NothingLost, AnUnreadableFileStaysInTheOldFolderAndIsReportedOnce) {
    failCopiesOf("D:\\Trading\\Stocks\\Rules\\MyRule.sig", EIO);
    relocateAndRemove();
    // The old folder keeps the unverified file, the Rules folder holding it, and its content
    // unchanged.
    EXPECT_EQ(tree("D:\\Trading\\Stocks"), (Lines{"Rules\\", "Rules\\MyRule.sig", "desktop.ini"}));
    EXPECT_EQ(box.readFile("D:\\Trading\\Stocks\\Rules\\MyRule.sig"), "rule of Stocks\r\n");
    EXPECT_FALSE(box.exists(program() + "\\Rules\\MyRule.sig"));
    const std::string kept = "Kept (not copied): D:\\Trading\\Stocks\\Rules\\MyRule.sig";
    EXPECT_EQ(processingStarting("Kept"), Lines{kept});
    // The report appears once in ChangeList as well as in the processing view, so the later
    // removals do not repeat it.
    EXPECT_EQ(std::count(context->ChangeList.begin(), context->ChangeList.end(), kept), 1);
    EXPECT_EQ(lines(data() + "\\QuorvantaUpgrade.Log").back(), kept);
    EXPECT_EQ(leftovers("D:\\"), Lines{});
    EXPECT_EQ(leftovers("C:\\"), Lines{});
}

TEST_F(NothingLost, AFullDiskInTheDataCopyKeepsTheProgramFolderCopy) {
    const std::string database = box.readFile("D:\\Trading\\Stocks\\Quorvanta.MDB");
    // The fault hits the copy whose source is the program folder's database. The earlier copy out
    // of D: succeeded and was verified, so the D: original may be removed.
    failCopiesOf(program() + "\\Quorvanta.MDB", ENOSPC);
    relocateAndRemove();
    EXPECT_FALSE(box.exists("D:\\Trading\\Stocks\\Quorvanta.MDB"));
    // The program folder strip leaves the database whose onward copy failed, which is the only
    // copy that remains.
    EXPECT_EQ(box.readFile(program() + "\\Quorvanta.MDB"), database);
    EXPECT_FALSE(box.exists(data() + "\\Quorvanta.MDB"));
    EXPECT_EQ(processingStarting("Kept"), Lines{"Kept (not copied): " + program() + "\\Quorvanta.MDB"});
    EXPECT_EQ(leftovers("C:\\"), Lines{});
}

TEST_F(NothingLost, ACopyIsWrittenUnderAHiddenNameAndTakesItsNameOnlyWhenCommitted) {
    box.writeFile("D:\\S\\a.txt", "alpha");
    box.makeFolder("D:\\T");
    copier->copy("D:\\S\\a.txt", "D:\\T\\a.txt");
    // Until commit the copy exists only under a hidden temporary name, is invisible to dir, and is
    // not yet counted as verified.
    EXPECT_FALSE(box.exists("D:\\T\\a.txt"));
    ASSERT_EQ(leftovers("D:\\T").size(), 1u);
    EXPECT_TRUE(fs->dir("D:\\T\\*.*").empty());  // hidden from the directory search
    EXPECT_FALSE(ledger.verified("D:\\S\\a.txt"));
    EXPECT_EQ(copier->commit(), 0u);
    EXPECT_EQ(box.readFile("D:\\T\\a.txt"), "alpha");
    EXPECT_EQ(leftovers("D:\\T"), Lines{});
    // Ledger lookups ignore case in the path.
    EXPECT_TRUE(ledger.verified("d:\\s\\A.TXT"));
}

struct CopyFailure {
    const char* name;
    int err;
    int number;
};

class CopyFailures : public reltest::PhaseSandbox, public ::testing::WithParamInterface<CopyFailure> {};

TEST_P(CopyFailures, FailWithTheRunTimesNumberAndLeaveNothingBehind) {
    box.writeFile("D:\\S\\a.txt", "alpha");
    box.makeFolder("D:\\T");
    // Every copy fails, whatever its source.
    copier->setFault([](std::string_view) { return GetParam().err; });
    try {
        copier->copy("D:\\S\\a.txt", "D:\\T\\a.txt");
        FAIL() << "no error";
    } catch (const platform::VbError& error) {
        // ENOSPC, EIO and EACCES map to 61, 57 and 70 respectively.
        EXPECT_EQ(error.number(), GetParam().number);
    }
    // A failed copy leaves no temporary. A later commit returns 0 and the source stays unverified.
    EXPECT_EQ(tree("D:\\T"), Lines{});
    EXPECT_EQ(copier->commit(), 0u);
    EXPECT_FALSE(ledger.verified("D:\\S\\a.txt"));
}

// Each case is named by its name field, giving test names that end in DiskFull, ReadError or
// NoAccess.
INSTANTIATE_TEST_SUITE_P(Errors, CopyFailures,
                         ::testing::Values(CopyFailure{"DiskFull", ENOSPC, 61},
                                           CopyFailure{"ReadError", EIO, 57},
                                           CopyFailure{"NoAccess", EACCES, 70}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(NothingLost, ACopyIntoAMissingFolderIsError76) {
    box.writeFile("D:\\S\\a.txt", "alpha");
    try {
        // The destination folder does not exist, and the copy must raise 76 rather than create it.
        copier->copy("D:\\S\\a.txt", "D:\\Missing\\a.txt");
        FAIL() << "no error";
    } catch (const platform::VbError& error) {
        EXPECT_EQ(error.number(), 76);
    }
}

}  // namespace
