// A copy whose target is its source, reached under another name, is never a
// checked copy: the removal that follows would take the only copy. A second
// name of the file in another folder (a hard link) is a copy of its own.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/drive_map.h"
#include "platform/file_system.h"
#include "platform/vb_error.h"
#include "shiftwell/relocation/copy_ledger.h"
#include "shiftwell/relocation/verified_copy.h"
#include "world/sandbox.h"

namespace {

namespace stdfs = std::filesystem;

class CopyOntoItself : public ::testing::Test {
protected:
    CopyOntoItself() : box(world::Sandbox::create("copy-onto-itself", {'C', 'D', 'E'})) {
        // E: is D: under another letter, as two mappings of one folder are:
        // over Linux through a link, on Windows (where the build makes no
        // links) by giving the drive map D:'s folder for E:.
        box.writeFile("D:\\T\\a.txt", "the only copy");
#ifdef _WIN32
        platform::DriveMap drives;
        for (const char letter : {'C', 'D'}) drives.add(letter, box.driveFolder(letter));
        drives.add('E', box.driveFolder('D'));
        fs = std::make_unique<platform::FileSystem>(std::move(drives));
#else
        stdfs::remove_all(box.driveFolder('E'));
        stdfs::create_directory_symlink(box.driveFolder('D'), box.driveFolder('E'));
        fs = box.fileSystem();
#endif
        copier = std::make_unique<shiftwell::VerifiedCopier>(*fs, ledger);
    }

    world::Sandbox box;
    std::unique_ptr<platform::FileSystem> fs;
    shiftwell::CopyLedger ledger;
    std::unique_ptr<shiftwell::VerifiedCopier> copier;
};

TEST_F(CopyOntoItself, IsRefusedUnderEveryOtherName) {
    for (const char* target : {"D:\\T\\a.txt", "d:\\t\\A.TXT", "E:\\T\\a.txt"}) {
        for (const bool relocate : {true, false}) {
            SCOPED_TRACE(std::string(target) + (relocate ? " relocate" : " copy"));
            try {
                relocate ? copier->relocate("D:\\T\\a.txt", target) : copier->copy("D:\\T\\a.txt", target);
                ADD_FAILURE() << "not refused";
            } catch (const platform::VbError& error) {
                EXPECT_EQ(error.number(), 75);
                EXPECT_EQ(error.detail(),
                          "FileCopy: " + fs->fullPathText(target) + ": the target is the source itself");
            }
            EXPECT_EQ(copier->commit(), 0u);
            EXPECT_FALSE(ledger.verified("D:\\T\\a.txt"));
        }
    }
    EXPECT_EQ(box.readFile("D:\\T\\a.txt"), "the only copy");
}

TEST_F(CopyOntoItself, ASecondNameInAnotherFolderIsACopy) {
    box.makeFolder("D:\\U");
    stdfs::create_hard_link(box.host("D:\\T\\a.txt"), box.host("D:\\U") / "a.txt");
    copier->relocate("D:\\T\\a.txt", "D:\\U\\a.txt");
    EXPECT_EQ(copier->commit(), 0u);
    EXPECT_TRUE(ledger.verified("D:\\T\\a.txt"));
}

}  // namespace
