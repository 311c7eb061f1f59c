#include "common/folders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using common::GetExeName;
using common::GetSpecialFolder;

struct ExeNameCase {
    const char* path;
    const char* expected;
};

TEST(GetExeName, LastComponentOfAFolderPath) {
    const ExeNameCase cases[] = {
        {"D:\\Trading\\Quorvanta\\", "Quorvanta"},
        {"C:\\Program Files\\Quorvanta-01-Stocks", "Quorvanta-01-Stocks"},
        {"C:\\", ""},
        {"Quorvanta", ""},
        {"D:\\Trading\\Stocks   ", "Stocks"},
        {"D:\\Trading\\Stocks\\  ", "Stocks"},
        {"D:\\Trading\\Stocks\\\\", ""},  // only one trailing backslash goes
        {"\\", ""},
        {"   ", ""},
    };
    for (const ExeNameCase& c : cases) {
        EXPECT_EQ(GetExeName(c.path, "C:\\Upgrade"), c.expected) << "path '" << c.path << "'";
    }
}

TEST(GetExeName, AnEmptyPathNamesTheProgramFolder) {
    EXPECT_EQ(GetExeName("", "C:\\Upgrade"), "Upgrade");
    EXPECT_EQ(GetExeName("", "C:\\"), "") << "a program folder at a drive root has no name";
}

TEST(GetSpecialFolder, ProgramFilesAndDocumentsFromTheSettings) {
    platform::Settings settings;
    settings.programFiles = "D:\\Apps";
    settings.documents = "E:\\Users\\op\\My Documents";
    const platform::SpecialFolders folders(settings);
    EXPECT_EQ(GetSpecialFolder(folders, platform::csidl::kProgramFiles), "D:\\Apps");
    EXPECT_EQ(GetSpecialFolder(folders, platform::csidl::kPersonal), "E:\\Users\\op\\My Documents");
}

TEST(GetSpecialFolder, FailedLookupGivesEmptyText) {
    platform::Settings settings;
    settings.documents = "C:\\" + std::string(260, 'd');  // longer than the shell's buffer
    const platform::SpecialFolders folders(settings);
    EXPECT_EQ(GetSpecialFolder(folders, 99), "") << "unknown number";
    EXPECT_EQ(GetSpecialFolder(folders, platform::csidl::kPersonal), "") << "too long";
}

TEST(GetSpecialFolder, ThePathReporterAndTheBatchWriterHaveTheLongerBuffer) {
    platform::Settings settings;
    settings.documents = "C:\\" + std::string(254, 'd');  // 257 characters
    const platform::SpecialFolders folders(settings);
    EXPECT_EQ(GetSpecialFolder(folders, platform::csidl::kPersonal), "");
    EXPECT_EQ(GetSpecialFolder(folders, platform::csidl::kPersonal, common::kLongSpecialFolderBuffer),
              *settings.documents);
}

}  // namespace
