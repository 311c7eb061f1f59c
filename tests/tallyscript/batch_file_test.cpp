// The batch file written through the platform layer into a temporary
// folder: on Windows the system's file system, over Linux the imitation
// (the folder seen through its drive, Z: unless another maps it).
#include "batch_file.h"

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "platform/environment.h"
#include "platform/vb_error.h"
#include "test_support/temp_folder.h"

namespace tallyscript {
namespace {

namespace fs = std::filesystem;

class BatchFileTest : public ::testing::Test {
protected:
    testsupport::TempFolder temp;
    platform::Environment env = platform::makeEnvironment({}, temp.path());
    std::string tempFolder = env.fs->toWindows(temp.path()).value().text();
    std::string documents = tempFolder + "\\Users\\Owner\\Documents";
    BatchPaths paths = batchPathsFor(documents);

    // A folder or file under the temporary folder, by its relative host path.
    fs::path host(const std::string& relative) const { return temp.path() / fs::path(relative); }

    int errorNumberOfWrite() {
        try {
            writeBatchFile(*env.fs, paths);
        } catch (const platform::VbError& e) {
            return e.number();
        }
        return 0;
    }

    static std::string expectedContent(const std::string& documents) {
        const std::string data = documents + "\\Data";
        return data + "\\Accruon.exe " + data + "\\Rates\\Mm0.txt " + data +
               "\\selects-csi\\90TB.txt\r\nRem pause\r\n";
    }
};

TEST_F(BatchFileTest, HoldsTheConverterLineAndRemPauseWithCrLf) {
    fs::create_directories(host("Users/Owner/Documents/Data"));
    writeBatchFile(*env.fs, paths);
    EXPECT_EQ(testsupport::readWhole(host("Users/Owner/Documents/Data/Accruon.Bat")),
              expectedContent(documents));
}

TEST_F(BatchFileTest, PathsWithBlanksGoInUnquoted) {
    const std::string withBlank = tempFolder + "\\Users\\Jo Ann\\Documents";
    paths = batchPathsFor(withBlank);
    fs::create_directories(host("Users/Jo Ann/Documents/Data"));
    writeBatchFile(*env.fs, paths);
    EXPECT_EQ(testsupport::readWhole(host("Users/Jo Ann/Documents/Data/Accruon.Bat")),
              expectedContent(withBlank));
}

TEST_F(BatchFileTest, EmptiesAnOldBatchFileOfAnyLetterCase) {
    fs::create_directories(host("Users/Owner/Documents/DATA"));
    temp.write("Users/Owner/Documents/DATA/accruon.bat", std::string(500, 'x') + "\r\nold second line\r\n");
    writeBatchFile(*env.fs, paths);
    EXPECT_EQ(testsupport::readWhole(host("Users/Owner/Documents/DATA/accruon.bat")),
              batchLine1(paths) + "\r\nRem pause\r\n");
    const fs::path folder = host("Users/Owner/Documents/DATA");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "a second batch file was made beside the old one";
}

TEST_F(BatchFileTest, MissingDataFolderIsError76) {
    fs::create_directories(host("Users/Owner/Documents"));
    EXPECT_EQ(errorNumberOfWrite(), platform::vberr::kPathNotFound);
}

TEST_F(BatchFileTest, AFolderInThePlaceOfTheBatchFileIsError75) {
    fs::create_directories(host("Users/Owner/Documents/Data/Accruon.Bat"));
    EXPECT_EQ(errorNumberOfWrite(), platform::vberr::kPathFileAccess);
}

TEST_F(BatchFileTest, AFullDiskIsError61NotSuccess) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no device that is always full (Linux's /dev/full) to stand for a full disk";
#else
    fs::create_directories(host("Users/Owner/Documents/Data"));
    fs::create_symlink("/dev/full", host("Users/Owner/Documents/Data/Accruon.Bat"));
    EXPECT_EQ(errorNumberOfWrite(), platform::vberr::kDiskFull);
#endif
}

}  // namespace
}  // namespace tallyscript
