#include "batch_file.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/vb_error.h"
#include "world/sandbox.h"

namespace tallyscript {
namespace {

const char* const kDocuments = "C:\\Users\\Owner\\Documents";

class BatchFileTest : public ::testing::Test {
protected:
    world::Sandbox sandbox = world::Sandbox::create("batch-file", {'C'});
    std::unique_ptr<platform::FileSystem> fs = sandbox.fileSystem();
    BatchPaths paths = batchPathsFor(kDocuments);

    int errorNumberOfWrite() {
        try {
            writeBatchFile(*fs, paths);
        } catch (const platform::VbError& e) {
            return e.number();
        }
        return 0;
    }
};

TEST_F(BatchFileTest, HoldsTheConverterLineAndRemPauseWithCrLf) {
    sandbox.makeFolder("C:\\Users\\Owner\\Documents\\Data");
    writeBatchFile(*fs, paths);
    EXPECT_EQ(sandbox.readFile("C:\\Users\\Owner\\Documents\\Data\\Accruon.Bat"),
              "C:\\Users\\Owner\\Documents\\Data\\Accruon.exe"
              " C:\\Users\\Owner\\Documents\\Data\\Rates\\Mm0.txt"
              " C:\\Users\\Owner\\Documents\\Data\\selects-csi\\90TB.txt\r\n"
              "Rem pause\r\n");
}

TEST_F(BatchFileTest, PathsWithBlanksGoInUnquoted) {
    paths = batchPathsFor("C:\\Users\\Jo Ann\\Documents");
    sandbox.makeFolder("C:\\Users\\Jo Ann\\Documents\\Data");
    writeBatchFile(*fs, paths);
    EXPECT_EQ(sandbox.readFile("C:\\Users\\Jo Ann\\Documents\\Data\\Accruon.Bat"),
              "C:\\Users\\Jo Ann\\Documents\\Data\\Accruon.exe"
              " C:\\Users\\Jo Ann\\Documents\\Data\\Rates\\Mm0.txt"
              " C:\\Users\\Jo Ann\\Documents\\Data\\selects-csi\\90TB.txt\r\nRem pause\r\n");
}

TEST_F(BatchFileTest, EmptiesAnOldBatchFileOfAnyLetterCase) {
    sandbox.writeFile("C:\\Users\\Owner\\Documents\\DATA\\accruon.bat",
                      std::string(500, 'x') + "\r\nold second line\r\n");
    writeBatchFile(*fs, paths);
    EXPECT_EQ(sandbox.readFile("C:\\Users\\Owner\\Documents\\DATA\\accruon.bat"),
              batchLine1(paths) + "\r\nRem pause\r\n");
    const auto folder = sandbox.host("C:\\Users\\Owner\\Documents\\DATA");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1)
        << "a second batch file was made beside the old one";
}

TEST_F(BatchFileTest, MissingDataFolderIsError76) {
    sandbox.makeFolder("C:\\Users\\Owner\\Documents");
    EXPECT_EQ(errorNumberOfWrite(), platform::vberr::kPathNotFound);
}

TEST_F(BatchFileTest, AFolderInThePlaceOfTheBatchFileIsError75) {
    sandbox.makeFolder("C:\\Users\\Owner\\Documents\\Data\\Accruon.Bat");
    EXPECT_EQ(errorNumberOfWrite(), platform::vberr::kPathFileAccess);
}

TEST_F(BatchFileTest, AFullDiskIsError61NotSuccess) {
    sandbox.makeFolder("C:\\Users\\Owner\\Documents\\Data");
    std::filesystem::create_symlink(
        "/dev/full", sandbox.host("C:\\Users\\Owner\\Documents\\Data\\Accruon.Bat"));
    EXPECT_EQ(errorNumberOfWrite(), platform::vberr::kDiskFull);
}

}  // namespace
}  // namespace tallyscript
