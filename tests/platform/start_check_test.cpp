// What a program says at its start about folders on drives that are not
// mapped, and host paths in the settings taken through the drives.
#include "platform/start_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "world/sandbox.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class StartCheckTest : public ::testing::Test {
protected:
    // The program lies in D:\Tools; its settings are `ini`.
    Environment start(const std::string& ini, std::vector<std::pair<char, std::string>> drives = {}) {
        fs::create_directories(box.driveFolder('D') / "Tools");
        std::ofstream(box.driveFolder('D') / "Tools" / "shiftwell.ini") << ini;
        PlatformOptions options = box.options();
        options.drives = std::move(drives);
        return makeEnvironment(options, box.driveFolder('D') / "Tools");
    }
    const std::vector<int> kShiftwellFolders = {csidl::kProgramFiles, csidl::kPersonal};
    world::Sandbox box = world::Sandbox::create("start-check", {'D'});
};

TEST_F(StartCheckTest, ASpecialFolderOnADriveThatIsNotMappedNamesItsSetting) {
    ::setenv("USER", "trader", 1);
    const Environment env = start("");  // the defaults lie on C:, which is not mapped
    EXPECT_EQ(checkDrivesAtStart(env, kShiftwellFolders),
              (std::vector<std::string>{
                  "the Program Files folder C:\\Program Files lies on drive C:, which is not mapped: map it "
                  "with --drive C=DIR or [drives] C=DIR, or name another folder with [paths] program_files",
                  "the documents folder C:\\users\\trader\\Documents lies on drive C:, which is not mapped: map "
                  "it with --drive C=DIR or [drives] C=DIR, or name another folder with [paths] documents",
              }));
    EXPECT_EQ(checkDrivesAtStart(env, {}), std::vector<std::string>{}) << "a program that needs none";
}

TEST_F(StartCheckTest, FoldersOnMappedDrivesOrSetEmptyAreNoProblem) {
    const Environment env = start("[paths]\nprogram_files=D:\\Apps\ndocuments=\nsystem=Q:\\windows\n");
    EXPECT_EQ(checkDrivesAtStart(env, kShiftwellFolders), std::vector<std::string>{});
}

TEST_F(StartCheckTest, HostPathsInTheSettingsAreTakenThroughTheDrives) {
    const fs::path docs = box.root() / "srv" / "docs";
    fs::create_directories(docs);
    const std::string onD = (box.driveFolder('D') / "Users" / "Jo").string();
    const Environment env = start("[paths]\ndocuments=" + docs.string() + "\nprogram_files=" + onD + "\n");
    std::string onZ = "Z:" + fs::canonical(docs).string();
    for (char& c : onZ) {
        if (c == '/') c = '\\';
    }
    EXPECT_EQ(env.special.lookup(csidl::kPersonal), onZ);
    EXPECT_EQ(env.special.lookup(csidl::kProgramFiles), "D:\\Users\\Jo") << "the drive that holds it";
    EXPECT_EQ(checkDrivesAtStart(env, kShiftwellFolders), std::vector<std::string>{});
}

TEST_F(StartCheckTest, AHostPathOnNoDriveAndAProgramOnNoDriveAreReported) {
    fs::create_directories(box.root() / "z");
    fs::create_directories(box.root() / "tools");
    std::ofstream(box.root() / "tools" / "shiftwell.ini") << "[paths]\ndocuments=/srv/docs\nprogram_files=D:\\\n";
    PlatformOptions options = box.options();
    options.drives = {{'Z', (box.root() / "z").string()}};
    const Environment env = makeEnvironment(options, box.root() / "tools");
    EXPECT_FALSE(env.special.lookup(csidl::kPersonal).has_value());
    EXPECT_EQ(checkDrivesAtStart(env, kShiftwellFolders),
              (std::vector<std::string>{
                  "the program's folder " + (box.root() / "tools").string() +
                      " lies on no drive: map a drive that holds it with --drive L=DIR or in [drives]",
                  "[paths] documents=/srv/docs lies on no drive: map a drive that holds it with --drive L=DIR "
                  "or in [drives]",
              }));
}

}  // namespace
}  // namespace platform
