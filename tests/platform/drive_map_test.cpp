/*
 * Tests how host folders map to Windows drive letters: the drives a Wine prefix lists, turning
 * host paths into Windows paths by the longest matching drive root, and building an Environment
 * from options, a settings file and a prefix. Each test makes its own world::Sandbox with the
 * drive letters it needs, so every drive root is a real host folder. A DriveMap is filled either
 * directly, through add or addWinePrefix, or through makeEnvironment. It is then queried with
 * letters, root and toWindows. The last test checks takePlatformOptions, which takes the shared
 * command-line options out of an argument list.
 */
#include "platform/drive_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/environment.h"
#include "world/sandbox.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(DriveMap, ReadsTheDrivesOfAWinePrefix) {
    // The sandbox's prefix has a dosdevices folder with a c: entry, which the links test below
    // goes through; the "c::" link added next sits beside the drive entries.
    auto box = world::Sandbox::create("drives", {'C', 'D'});
    // Wine also keeps device entries such as "c::"; they are no drives.
    fs::create_symlink("/dev/null", box.prefix() / "dosdevices" / "c::");
    DriveMap map;
    // Letters come back upper-cased and in order, and root accepts a lower-case letter. The root
    // is compared with the canonical drive folder because the prefix reaches it through a link.
    ASSERT_TRUE(map.addWinePrefix(box.prefix()));
    EXPECT_EQ(map.letters(), (std::vector<char>{'C', 'D'}));
    EXPECT_EQ(*map.root('c'), fs::canonical(box.driveFolder('C')));
    // A folder that holds no prefix makes addWinePrefix return false rather than throw.
    EXPECT_FALSE(map.addWinePrefix(box.root() / "nowhere"));
}

TEST(DriveMap, TakesHostPathsThroughTheLongestRoot) {
    auto box = world::Sandbox::create("longest", {'C'});
    fs::create_directories(box.driveFolder('C') / "Mounted" / "Sub");
    DriveMap map;
    // M's root lies inside C's, so a path under Mounted matches both roots, and the longer one, M,
    // must win.
    map.add('C', box.driveFolder('C'));
    map.add('M', box.driveFolder('C') / "Mounted");
    // Worked: removing M's root from .../Mounted/Sub/x.txt leaves Sub/x.txt, which gives
    // M:\Sub\x.txt. A path outside Mounted falls to C, and the drive folder itself maps to the
    // bare root C:\.
    EXPECT_EQ(map.toWindows(box.driveFolder('C') / "Mounted" / "Sub" / "x.txt")->text(), "M:\\Sub\\x.txt");
    EXPECT_EQ(map.toWindows(box.driveFolder('C') / "Other")->text(), "C:\\Other");
    EXPECT_EQ(map.toWindows(box.driveFolder('C'))->text(), "C:\\");
    // A path under no root gives an empty optional, not an error.
    EXPECT_FALSE(map.toWindows("/definitely/elsewhere").has_value());
}

TEST(DriveMap, ResolvesLinksOnBothSides) {
    // A program started through the prefix's dosdevices link knows its folder
    // as a Windows path.
    auto box = world::Sandbox::create("links", {'C'});
    fs::create_directories(box.driveFolder('C') / "Upgrade");
    DriveMap map;
    map.addWinePrefix(box.prefix());
    // viaLink goes through the prefix's c: link instead of the drive folder, so toWindows has to
    // resolve links on the given path as well as on the stored root for the two to match.
    const fs::path viaLink = box.prefix() / "dosdevices" / "c:" / "Upgrade";
    EXPECT_EQ(map.toWindows(viaLink)->text(), "C:\\Upgrade");
}

TEST(DriveMap, FirstSourceWinsPerLetter) {
    auto box = world::Sandbox::create("sources", {'C', 'D'});
    const fs::path other = box.root() / "other";
    const fs::path fromIni = box.root() / "fromini";
    fs::create_directories(other / "Upgrade");
    fs::create_directories(fromIni);
    // shiftwell.ini sits in the folder passed to makeEnvironment as the program folder and maps D
    // to fromIni. The prefix also names C and D, and the option names C as well.
    std::ofstream(other / "Upgrade" / "shiftwell.ini") << "[drives]\nD=" << fromIni.string() << "\n";
    PlatformOptions options;
    options.prefix = box.prefix();
    options.drives = {{'C', other.string()}};
    Environment env = makeEnvironment(options, other / "Upgrade");
    EXPECT_EQ(*env.fs->drives().root('C'), fs::canonical(other));   // option over prefix
    EXPECT_EQ(*env.fs->drives().root('D'), fs::canonical(fromIni)); // settings over prefix
    // C comes from the option, so other/Upgrade is C:\Upgrade, and the program starts with that
    // folder as its current one.
    EXPECT_EQ(env.programFolder, "C:\\Upgrade");
    EXPECT_EQ(env.fs->curDir(), "C:\\Upgrade");
}

// The Windows form of a host path on Z:, the host's root.
std::string onZ(const fs::path& host) {
    // Worked: Z's root is /, so /tmp/x/rates becomes Z:\tmp\x\rates. The path is canonical so that
    // it matches a mapping that resolves links.
    std::string text = "Z:" + fs::canonical(host).string();
    for (char& c : text) {
        if (c == '/') c = '\\';
    }
    return text;
}

TEST(DriveMap, WithoutAnyDriveZStandsForTheHostRoot) {
    // With no drive named anywhere, Z is added at the host root and is then the only letter.
    auto box = world::Sandbox::create("nodrive", {});  // a prefix that names no drive
    fs::create_directories(box.root() / "rates");
    PlatformOptions options;
    options.prefix = box.prefix();
    const Environment env = makeEnvironment(options, box.root() / "rates");
    EXPECT_EQ(env.fs->drives().letters(), (std::vector<char>{'Z'}));
    EXPECT_EQ(*env.fs->drives().root('Z'), fs::path("/"));
    EXPECT_EQ(env.programFolder, onZ(box.root() / "rates"));
    EXPECT_EQ(env.fs->curDir(), onZ(box.root() / "rates"));
    // An absolute host path goes through the same mapping.
    EXPECT_EQ(env.fs->fullPathText("/etc/hostname"), "Z:\\etc\\hostname");
}

TEST(DriveMap, ADriveThatHoldsAHostPathWinsOverZ) {
    auto box = world::Sandbox::create("overz", {'C'});
    fs::create_directories(box.driveFolder('C') / "Upgrade");
    fs::create_directories(box.root() / "elsewhere");
    // The program folder lies under C and also under Z's root /; the narrower C is chosen, while a
    // folder outside C still maps onto Z.
    const Environment env = makeEnvironment(box.options(), box.driveFolder('C') / "Upgrade");
    EXPECT_EQ(env.programFolder, "C:\\Upgrade");
    EXPECT_EQ(env.fs->toWindows(box.root() / "elsewhere")->text(), onZ(box.root() / "elsewhere"));
}

TEST(DriveMap, ZMappedOtherwiseKeepsItsFolderAndTheProgramStillStarts) {
    auto box = world::Sandbox::create("zmapped", {'C'});
    fs::create_directories(box.root() / "z");
    fs::create_directories(box.root() / "tools");
    PlatformOptions options = box.options();
    // An option moves Z to a plain folder, so tools lies under no root. The program folder is then
    // empty, and the current folder falls back to C:\.
    options.drives = {{'Z', (box.root() / "z").string()}};
    const Environment env = makeEnvironment(options, box.root() / "tools");
    EXPECT_EQ(*env.fs->drives().root('Z'), fs::canonical(box.root() / "z"));
    EXPECT_EQ(env.programFolder, "") << "the program's folder lies on no drive";
    EXPECT_EQ(env.fs->curDir(), "C:\\");
}

TEST(DriveMap, ParsesTheSharedOptions) {
    std::vector<std::string> rest;
    // The drive letter c is upper-cased, and --drive takes its value either as the next argument
    // or after =. A value may hold a space, and arguments the parser does not know (--unattended,
    // tail) go to rest in their order.
    auto o = takePlatformOptions({"--drive", "c=/x", "--drive=D=/y z", "--prefix=/p", "--unattended",
                                  "--config", "/c.ini", "tail"},
                                 rest);
    ASSERT_EQ(o.drives.size(), 2u);
    EXPECT_EQ(o.drives[0], (std::pair<char, std::string>{'C', "/x"}));
    EXPECT_EQ(o.drives[1], (std::pair<char, std::string>{'D', "/y z"}));
    EXPECT_EQ(*o.prefix, "/p");
    EXPECT_EQ(*o.config, "/c.ini");
    EXPECT_EQ(rest, (std::vector<std::string>{"--unattended", "tail"}));
    // A drive value without = and an option missing its value both throw invalid_argument.
    EXPECT_THROW(takePlatformOptions({"--drive", "C/x"}, rest), std::invalid_argument);
    EXPECT_THROW(takePlatformOptions({"--prefix"}, rest), std::invalid_argument);
}

}  // namespace
}  // namespace platform
