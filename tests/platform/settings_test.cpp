#include "platform/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/special_folders.h"
#include "world/sandbox.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

fs::path writeIni(const world::Sandbox& box, const std::string& text) {
    const fs::path p = box.root() / "shiftwell.ini";
    std::ofstream(p) << text;
    return p;
}

TEST(Settings, ReadsEverySectionAndKeepsDefaultsForAbsentKeys) {
    auto box = world::Sandbox::create("ini", {});
    const Settings s = loadSettings(writeIni(box,
                                             "; comment\n[drives]\nc = /srv/c\n[paths]\ndocuments = D:\\Docs\\\n"
                                             "[download]\nbase_address = http://127.0.0.1:8080\n"
                                             "connect_timeout_seconds = 5\n"),
                                    true);
    EXPECT_EQ(s.drives.at('C'), "/srv/c");
    EXPECT_EQ(s.download.baseAddress, "http://127.0.0.1:8080");
    EXPECT_EQ(s.download.connectTimeoutSeconds, 5);
    EXPECT_EQ(s.download.lowSpeedSeconds, 60);
    EXPECT_EQ(s.download.transferTimeoutSeconds, 1800);
    EXPECT_EQ(s.download.caFile, "");
    const SpecialFolders special(s);
    EXPECT_EQ(special.documents(), "D:\\Docs");
    EXPECT_EQ(special.programFiles(), "C:\\Program Files");
    EXPECT_EQ(special.system(), "C:\\windows\\system32");
    EXPECT_EQ(*special.lookup(38), "C:\\Program Files");
    EXPECT_FALSE(special.lookup(99).has_value());
}

TEST(Settings, AnEmptyFolderMakesItsLookupFail) {
    auto box = world::Sandbox::create("ini", {});
    const SpecialFolders special(loadSettings(writeIni(box, "[paths]\ndocuments =\n"), true));
    EXPECT_FALSE(special.lookup(5).has_value());
    EXPECT_TRUE(special.lookup(38).has_value());
}

TEST(Settings, DefaultDocumentsFolderFollowsTheUser) {
    ::setenv("USER", "trader", 1);
    EXPECT_EQ(SpecialFolders(Settings{}).documents(), "C:\\users\\trader\\Documents");
}

TEST(Settings, ErrorsNameTheFileTheLineAndTheCause) {
    auto box = world::Sandbox::create("ini", {});
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"[paths]\nprogram_files = C:\\PF\nbogus = 1\n", "line 3: unknown key [paths] bogus"},
        {"[drives]\nCD = /x\n", "line 2: a drive key is one letter, not \"CD\""},
        {"[download]\nlow_speed_seconds = soon\n", "line 2: low_speed_seconds is not a whole number: soon"},
        {"[download]\nlow_speed_seconds = 0\n",
         "line 2: low_speed_seconds must be at least 1 (the stall check cannot be turned off): 0"},
        {"[download]\ntransfer_timeout_seconds = 0\n",
         "line 2: transfer_timeout_seconds must be at least 1 (the transfer must have an end): 0"},
        {"[colours]\nx = 1\n", "line 2: unknown section [colours]"},
    };
    for (const auto& c : cases) {
        const fs::path p = writeIni(box, c.text);
        try {
            loadSettings(p, true);
            ADD_FAILURE() << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "settings file " + p.string() + ", " + c.message);
        }
    }
    fs::create_directories(box.root() / "folder.ini");
    for (const bool mustExist : {true, false}) {
        try {
            loadSettings(box.root() / "folder.ini", mustExist);
            ADD_FAILURE() << "a folder was taken for a settings file";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "settings file " + (box.root() / "folder.ini").string() +
                                                 ": a folder, not a file");
        }
    }
    EXPECT_NO_THROW(loadSettings(box.root() / "absent.ini", false));
    EXPECT_THROW(loadSettings(box.root() / "absent.ini", true), std::runtime_error);
}

}  // namespace
}  // namespace platform
