#include "path_report.h"

#include <gtest/gtest.h>

namespace dirscout {
namespace {

TEST(PathReport, NamesTheProgramFolderAndItsDataFolderUnderTheDocumentsFolder) {
    const struct {
        const char* programFolder;
        const char* documents;
        const char* installedPath;
        const char* defaultFilePath;
    } cases[] = {
        {"C:\\Program Files\\Quorvanta-3", "C:\\Users\\Operator\\Documents",
         "C:\\Program Files\\Quorvanta-3\\", "C:\\Users\\Operator\\Documents\\Quorvanta-3"},
        {"C:\\Program Files\\Quorvanta-3", "C:\\Users\\Operator\\Documents   ",
         "C:\\Program Files\\Quorvanta-3\\", "C:\\Users\\Operator\\Documents\\Quorvanta-3"},
        // A failed lookup leaves only the backslash and the name.
        {"D:\\Trading\\Stocks", "", "D:\\Trading\\Stocks\\", "\\Stocks"},
        // A drive root has no last component and gets one more backslash.
        {"C:\\", "C:\\Users\\Operator\\Documents", "C:\\\\", "C:\\Users\\Operator\\Documents\\"},
    };
    for (const auto& c : cases) {
        const PathReport report = reportPaths(c.programFolder, c.documents);
        EXPECT_EQ(report.installedPath, c.installedPath) << c.programFolder;
        EXPECT_EQ(report.defaultFilePath, c.defaultFilePath) << c.programFolder;
    }
}

}  // namespace
}  // namespace dirscout
