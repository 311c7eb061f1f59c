#include "data_folder.h"

#include <gtest/gtest.h>

namespace tallyscript {
namespace {

TEST(BatchPaths, AllLieInTheDataFolderUnderTheDocumentsFolder) {
    const BatchPaths paths = batchPathsFor("C:\\Users\\Owner\\Documents  ");
    EXPECT_EQ(paths.dataFolder, "C:\\Users\\Owner\\Documents\\Data");
    EXPECT_EQ(paths.converter, "C:\\Users\\Owner\\Documents\\Data\\Accruon.exe");
    EXPECT_EQ(paths.yieldFile, "C:\\Users\\Owner\\Documents\\Data\\Rates\\Mm0.txt");
    EXPECT_EQ(paths.priceFile, "C:\\Users\\Owner\\Documents\\Data\\selects-csi\\90TB.txt");
    EXPECT_EQ(paths.batchFile, "C:\\Users\\Owner\\Documents\\Data\\Accruon.Bat");
}

TEST(BatchPaths, WithoutADocumentsFolderTheyBeginAtTheDataFolderOfTheCurrentDrive) {
    const BatchPaths paths = batchPathsFor("");
    EXPECT_EQ(paths.dataFolder, "\\Data");
    EXPECT_EQ(paths.batchFile, "\\Data\\Accruon.Bat");
}

TEST(DataFolderCheck, AcceptsEveryFolderWhosePathBeginsWithTheDataFolder) {
    const std::string data = "C:\\Users\\Owner\\Documents\\Data";
    const struct {
        const char* programFolder;
        bool accepted;
    } cases[] = {
        {"C:\\Users\\Owner\\Documents\\Data", true},
        {"C:\\USERS\\OWNER\\DOCUMENTS\\DATA", true},
        {"C:\\Users\\Owner\\Documents\\Data\\Tools", true},
        {"C:\\Users\\Owner\\Documents\\Data2", true},  // merely continues the name
        {"C:\\Users\\Owner\\Documents\\Data   ", true},
        {"C:\\Users\\Owner\\Documents", false},
        {"C:\\Users\\Owner\\Documents\\Dat", false},
        {"D:\\Users\\Owner\\Documents\\Data", false},
        {"C:\\Temp", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(startsWithDataFolder(c.programFolder, data), c.accepted) << c.programFolder;
    }
    EXPECT_FALSE(startsWithDataFolder(data, "\\Data"));
}

}  // namespace
}  // namespace tallyscript
