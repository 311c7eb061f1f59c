// Creating, copying, renaming and deleting, with the run time's error numbers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "platform/file_system.h"
#include "platform/vb_error.h"
#include "vb_error_number.h"
#include "world/sandbox.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh sandbox with drives C and D. SetUp fills C:\Src with four files, two of
// them with the extension GBL in different cases, and makes C:\Full non-empty by giving it a
// subfolder.
class FileOperationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        box.writeFile("C:\\Src\\Orders.mdb", "orders");
        box.writeFile("C:\\Src\\Rules.GBL", "gbl");
        box.writeFile("C:\\Src\\Layout.gbl", "gbl");
        box.writeFile("C:\\Src\\Keep.txt", "keep");
        box.makeFolder("C:\\Full\\Sub");
    }
    // box is declared before fsys because members are built in declaration order and fsys is made
    // from box.
    world::Sandbox box = world::Sandbox::create("ops", {'C', 'D'});
    std::unique_ptr<FileSystem> fsys = box.fileSystem();
};

TEST_F(FileOperationsTest, ErrorNumbersOfTheRunTime) {
    // Each case runs one operation and records the run-time error number it raises. Lower-case
    // paths such as c:\src still find the existing entries, so "onto itself" is detected even when
    // the spelling differs.
    struct Case {
        const char* what;
        std::function<void(FileSystem&)> op;
        int number;
    } cases[] = {
        {"MkDir of an existing folder", [](FileSystem& f) { f.mkDir("c:\\src"); }, 75},
        {"MkDir under a missing folder", [](FileSystem& f) { f.mkDir("C:\\No\\New"); }, 76},
        {"MkDir on a drive that is not mapped", [](FileSystem& f) { f.mkDir("Q:\\New"); }, 76},
        {"RmDir of a folder with content", [](FileSystem& f) { f.rmDir("C:\\Full"); }, 75},
        {"RmDir of a missing folder", [](FileSystem& f) { f.rmDir("C:\\Nothing"); }, 76},
        {"FileCopy of a missing file", [](FileSystem& f) { f.fileCopy("C:\\Src\\None.mdb", "C:\\x"); }, 53},
        {"FileCopy from a missing folder", [](FileSystem& f) { f.fileCopy("C:\\None\\a", "C:\\x"); }, 76},
        {"FileCopy into a missing folder", [](FileSystem& f) { f.fileCopy("C:\\Src\\Keep.txt", "C:\\No\\x"); }, 76},
        {"FileCopy onto itself", [](FileSystem& f) { f.fileCopy("C:\\Src\\Keep.txt", "c:\\src\\KEEP.TXT"); }, 70},
        {"Name onto an existing file", [](FileSystem& f) { f.rename("C:\\Src\\Keep.txt", "C:\\Src\\Orders.mdb"); }, 58},
        {"Name of a missing file", [](FileSystem& f) { f.rename("C:\\Src\\None", "C:\\Src\\Other"); }, 53},
        {"Name into a missing folder", [](FileSystem& f) { f.rename("C:\\Src\\Keep.txt", "C:\\No\\x"); }, 76},
        {"Name across drives", [](FileSystem& f) { f.rename("C:\\Src\\Keep.txt", "D:\\Keep.txt"); }, 74},
        {"Kill with no match", [](FileSystem& f) { f.kill("C:\\Src\\*.eod"); }, 53},
        {"Kill in a missing folder", [](FileSystem& f) { f.kill("C:\\None\\*.eod"); }, 76},
        {"GetAttr of a missing file", [](FileSystem& f) { f.getAttr("C:\\Src\\None"); }, 53},
        {"FileLen of a missing file", [](FileSystem& f) { f.fileLen("C:\\Src\\None"); }, 53},
        {"a name Windows refuses", [](FileSystem& f) { f.mkDir("C:\\a<b"); }, 52},
    };
    // All cases run against one tree, so none may change it. The reads that follow check that the
    // failed copies and renames left the source files intact.
    for (auto& c : cases) EXPECT_EQ(vbErrorNumberOf([&] { c.op(*fsys); }), c.number) << c.what;
    // Nothing of the source was lost on the way.
    EXPECT_EQ(box.readFile("C:\\Src\\Keep.txt"), "keep");
    EXPECT_EQ(box.readFile("C:\\Src\\Orders.mdb"), "orders");
}

TEST_F(FileOperationsTest, CopyReplacesAndKeepsTimeAndAttributes) {
    // The target exists as Orders.MDB with longer content, and the copy names it in lower case.
    box.writeFile("D:\\Dst\\Orders.MDB", "older and longer content");
    box.setHidden("C:\\Src\\Orders.mdb");
    fsys->fileCopy("C:\\Src\\Orders.mdb", "d:\\dst\\orders.mdb");
    EXPECT_EQ(box.readFile("D:\\Dst\\Orders.MDB"), "orders");
    // The copy writes into the existing entry and keeps its spelling. The shorter source fully
    // replaces the old content, with no tail left over.
    EXPECT_FALSE(fs::exists(box.driveFolder('D') / "Dst" / "orders.mdb"));  // the existing name is kept
    // The hidden attribute and the modification time are carried over from the source.
    EXPECT_EQ(fsys->getAttr("D:\\Dst\\Orders.MDB"), attr::kHidden);
    EXPECT_EQ(fs::last_write_time(box.host("D:\\Dst\\Orders.MDB")),
              fs::last_write_time(box.host("C:\\Src\\Orders.mdb")));
    // When no entry matches, the new file takes the name exactly as given.
    fsys->fileCopy("C:\\Src\\Keep.txt", "D:\\Dst\\New Name.txt");
    EXPECT_TRUE(fs::exists(box.driveFolder('D') / "Dst" / "New Name.txt"));  // a new name as given
}

TEST_F(FileOperationsTest, RenameMayChangeLetterCaseOnly) {
    // A case-only rename matches the source itself, yet it must be carried out rather than refused
    // as a rename onto an existing file.
    fsys->rename("C:\\Src\\Keep.txt", "C:\\Src\\KEEP.TXT");
    EXPECT_TRUE(fs::exists(box.driveFolder('C') / "Src" / "KEEP.TXT"));
    EXPECT_FALSE(fs::exists(box.driveFolder('C') / "Src" / "Keep.txt"));
    fsys->rename("c:\\src\\orders.mdb", "C:\\Src\\Orders 2008.mdb");
    EXPECT_EQ(box.readFile("C:\\Src\\Orders 2008.mdb"), "orders");
}

TEST_F(FileOperationsTest, KillTakesWildcardsAndSparesReadOnlyAndHiddenFiles) {
    // Secret.GBL matches *.gbl but is hidden, so kill must spare it. Rules.GBL and Layout.gbl
    // match regardless of case and are removed.
    box.writeFile("C:\\Src\\Secret.GBL", "hidden");
    box.setHidden("C:\\Src\\Secret.GBL");
    fsys->kill("C:\\Src\\*.gbl");
    EXPECT_FALSE(box.exists("C:\\Src\\Rules.GBL"));
    EXPECT_FALSE(box.exists("C:\\Src\\Layout.gbl"));
    EXPECT_TRUE(box.exists("C:\\Src\\Secret.GBL"));
    EXPECT_TRUE(box.exists("C:\\Src\\Keep.txt"));
    fsys->setAttr("C:\\Src\\Keep.txt", attr::kReadOnly);
    // A read-only file named exactly is not deleted, and kPathFileAccess is raised.
    EXPECT_EQ(vbErrorNumberOf([&] { fsys->kill("C:\\Src\\Keep.txt"); }), vberr::kPathFileAccess);
    EXPECT_TRUE(box.exists("C:\\Src\\Keep.txt"));
}

TEST_F(FileOperationsTest, FoldersAreMadeAndRemoved) {
    // With the parent missing, mkDir fails with kPathNotFound and creates neither the folder nor
    // the parent.
    EXPECT_EQ(vbErrorNumberOf([&] { fsys->mkDir("C:\\Program Files\\Quorvanta-01-Stocks"); }), vberr::kPathNotFound);
    EXPECT_FALSE(fsys->exists("C:\\Program Files\\Quorvanta-01-Stocks"));  // parent missing: nothing made
    fsys->mkDir("C:\\Program Files");
    // The parent is found regardless of case, while the new folder keeps its typed spelling, as
    // the host check below shows.
    fsys->mkDir("c:\\program files\\Quorvanta-01-Stocks");
    EXPECT_TRUE(fs::is_directory(box.driveFolder('C') / "Program Files" / "Quorvanta-01-Stocks"));
    // rmDir also finds its folder regardless of case.
    fsys->rmDir("C:\\PROGRAM FILES\\quorvanta-01-stocks");
    EXPECT_FALSE(box.exists("C:\\Program Files\\Quorvanta-01-Stocks"));
}

}  // namespace
}  // namespace platform
