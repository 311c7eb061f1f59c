// Finding entries without regard to case, attributes, and the directory search.
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "platform/vb_error.h"
#include "vb_error_number.h"
#include "world/sandbox.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Each test gets a sandbox with drives C and D. box comes before fsys because members are built in
// declaration order and fsys is made from box.
class FileSystemTest : public ::testing::Test {
protected:
    world::Sandbox box = world::Sandbox::create("fs", {'C', 'D'});
    std::unique_ptr<FileSystem> fsys = box.fileSystem();

    // Collects only the names dir returns, in dir's order, so the expected lists also fix the
    // order. The mask defaults to kNormal.
    std::vector<std::string> names(std::string_view pattern, int mask = attr::kNormal) {
        std::vector<std::string> out;
        for (const auto& e : fsys->dir(pattern, mask)) out.push_back(e.name);
        return out;
    }
};

TEST_F(FileSystemTest, FindsNamesInAnyLetterCaseThroughSeveralLevels) {
    box.writeFile("D:\\Trading\\Stocks\\DataTables\\Q_IDX1.BTR", "x");
    // Every part is typed in a different case from the disk; the result must carry the disk's
    // spelling at each level.
    const auto host = fsys->findHost("d:\\TRADING\\stocks\\datatables\\q_idx1.btr");
    ASSERT_TRUE(host);
    EXPECT_EQ(*host, box.driveFolder('D') / "Trading" / "Stocks" / "DataTables" / "Q_IDX1.BTR");
    EXPECT_TRUE(fsys->isFile("D:\\trading\\STOCKS\\DataTables\\q_idx1.btr"));
    EXPECT_TRUE(fsys->isDirectory("d:\\trading"));
    EXPECT_FALSE(fsys->exists("D:\\Trading\\Bonds"));
    // A path that continues below a file does not exist.
    EXPECT_FALSE(fsys->exists("D:\\Trading\\Stocks\\DataTables\\Q_IDX1.BTR\\deeper"));
}

TEST_F(FileSystemTest, AnExactNameWinsOverOneThatDiffersInCase) {
    box.writeFile("C:\\Two\\readme.txt", "lower");
    // On the case-sensitive host, Two and two, and readme.txt and README.TXT, exist side by side,
    // so each exact spelling has its own entry.
    fs::create_directories(box.driveFolder('C') / "two");
    std::ofstream(box.driveFolder('C') / "two" / "README.TXT") << "upper";
    std::ofstream(box.driveFolder('C') / "Two" / "README.TXT") << "both";
    EXPECT_EQ(*fsys->findHost("C:\\two\\README.TXT"), box.driveFolder('C') / "two" / "README.TXT");
    EXPECT_EQ(*fsys->findHost("C:\\Two\\readme.txt"), box.driveFolder('C') / "Two" / "readme.txt");
    // No exact match: the walk takes a case-insensitive one and remembers it.
    const auto first = fsys->findHost("C:\\TWO\\Readme.Txt");
    ASSERT_TRUE(first);
    EXPECT_EQ(fsys->findHost("C:\\TWO\\Readme.Txt"), first);
}

TEST_F(FileSystemTest, ARememberedNameIsDroppedWhenItGoes) {
    box.writeFile("C:\\Data\\Old.txt", "x");
    ASSERT_TRUE(fsys->findHost("c:\\data\\old.txt"));
    // After the host removes the file, the remembered match must not be returned.
    fs::remove(box.driveFolder('C') / "Data" / "Old.txt");
    EXPECT_FALSE(fsys->findHost("c:\\data\\old.txt"));
    // A different spelling, DATA\old.txt, must be found by the same lookup, so a dropped match
    // does not block a new search.
    fs::create_directories(box.driveFolder('C') / "DATA");
    std::ofstream(box.driveFolder('C') / "DATA" / "old.txt") << "y";
    EXPECT_TRUE(fsys->findHost("c:\\data\\old.txt"));
}

TEST_F(FileSystemTest, AttributesFollowWineAndSamba) {
    box.writeFile("C:\\A\\plain.txt", "");
    box.writeFile("C:\\A\\.dotted", "");
    box.writeFile("C:\\A\\marked.txt", "");
    box.setHidden("C:\\A\\marked.txt");
    box.writeFile("C:\\A\\system.sys", "");
    box.setSystem("C:\\A\\system.sys");
    box.writeFile("C:\\A\\locked.txt", "");
    // The mapping: a leading dot or the sandbox's hidden mark gives kHidden, the system mark gives
    // kSystem, missing owner write gives kReadOnly, and any folder, a drive root included, gives
    // kDirectory.
    fs::permissions(box.host("C:\\A\\locked.txt"), fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(fsys->getAttr("C:\\A\\plain.txt"), attr::kNormal);
    EXPECT_EQ(fsys->getAttr("C:\\A\\.dotted"), attr::kHidden);
    EXPECT_EQ(fsys->getAttr("C:\\A\\marked.txt"), attr::kHidden);
    EXPECT_EQ(fsys->getAttr("C:\\A\\system.sys"), attr::kSystem);
    EXPECT_EQ(fsys->getAttr("C:\\A\\locked.txt"), attr::kReadOnly);
    EXPECT_EQ(fsys->getAttr("C:\\A"), attr::kDirectory);
    EXPECT_EQ(fsys->getAttr("C:\\"), attr::kDirectory);

    // Setting kNormal clears both the read-only state and the hidden mark.
    fsys->setAttr("C:\\A\\locked.txt", attr::kNormal);
    fsys->setAttr("C:\\A\\marked.txt", attr::kNormal);
    EXPECT_EQ(fsys->getAttr("C:\\A\\locked.txt"), attr::kNormal);
    EXPECT_EQ(fsys->getAttr("C:\\A\\marked.txt"), attr::kNormal);
    // A combined mask is stored and read back through a path in another case.
    fsys->setAttr("C:\\A\\plain.txt", attr::kHidden | attr::kReadOnly);
    EXPECT_EQ(fsys->getAttr("c:\\a\\PLAIN.TXT"), attr::kHidden | attr::kReadOnly);
}

TEST_F(FileSystemTest, DirectorySearchSeesWhatTheMaskAsksFor) {
    box.writeFile("C:\\Inst\\Quorvanta.Exe", "");
    box.writeFile("C:\\Inst\\rules.gbl", "");
    box.writeFile("C:\\Inst\\Layout.GBL", "");
    box.writeFile("C:\\Inst\\Sub\\deep.gbl", "");
    box.writeFile("C:\\Inst\\hidden.gbl", "");
    box.setHidden("C:\\Inst\\hidden.gbl");
    box.writeFile("C:\\Inst\\.wine.gbl", "");
    box.writeFile("C:\\Inst\\system.gbl", "");
    box.setSystem("C:\\Inst\\system.gbl");
    box.makeFolder("C:\\Inst\\Folder.gbl");

    // With the default mask, only plain files match. Hidden, dotted and system files and the
    // folder Folder.gbl are left out, the pattern matches regardless of case, and Sub is not
    // searched.
    EXPECT_EQ(names("c:\\inst\\*.Gbl"), (std::vector<std::string>{"Layout.GBL", "rules.gbl"}));
    EXPECT_EQ(names("C:\\Inst\\*.gbl", attr::kDirectory),
              (std::vector<std::string>{"Folder.gbl", "Layout.GBL", "rules.gbl"}));
    // kHidden | kSystem brings in the dotted, the marked and the system files, but not the folder,
    // because kDirectory is not asked for.
    EXPECT_EQ(names("C:\\Inst\\*.gbl", attr::kHidden | attr::kSystem),
              (std::vector<std::string>{".wine.gbl", "hidden.gbl", "Layout.GBL", "rules.gbl", "system.gbl"}));
    // *.* also matches names without a dot, such as Sub, and a non-root folder lists . and ..
    // first. Names are ordered without regard to case, which puts Sub after rules even though S
    // comes before r in ASCII.
    EXPECT_EQ(names("C:\\Inst\\*.*", attr::kDirectory),
              (std::vector<std::string>{".", "..", "Folder.gbl", "Layout.GBL", "Quorvanta.Exe", "rules.gbl", "Sub"}));
    EXPECT_EQ(names("C:\\*", attr::kDirectory), (std::vector<std::string>{"Inst"}));  // no dots at a root
    // A pattern without wildcards returns the spelling found on disk.
    EXPECT_EQ(names("C:\\Inst\\QUORVANTA.EXE"), (std::vector<std::string>{"Quorvanta.Exe"}));
    EXPECT_TRUE(names("C:\\Inst\\Sub").empty());                      // a folder without the mask
    EXPECT_EQ(names("C:\\Inst\\sub", attr::kDirectory), (std::vector<std::string>{"Sub"}));
    EXPECT_TRUE(names("C:\\Missing\\*.*").empty());
    // An exact name still obeys the mask: a hidden file needs kHidden.
    EXPECT_TRUE(names("C:\\Inst\\hidden.gbl").empty());
}

TEST_F(FileSystemTest, AFoldersOnlySearchListsTheFoldersTheFullSearchLists) {
    box.writeFile("C:\\Inst\\Quorvanta.Exe", "");
    box.writeFile("C:\\Inst\\Sub\\deep.txt", "");
    box.makeFolder("C:\\Inst\\Hidden");
    box.setHidden("C:\\Inst\\Hidden");
    box.makeFolder("C:\\Inst\\folder.exe");
    std::filesystem::create_directory_symlink(box.host("C:\\Inst\\Sub"), box.host("C:\\Inst") / "ToSub");
    std::filesystem::create_symlink(box.host("C:\\Inst\\Quorvanta.Exe"), box.host("C:\\Inst") / "ToExe");
    // For each mask, the full search filtered to directories is the reference, and dirFolders must
    // match it in name, attributes and order, including the folder link ToSub.
    for (const int mask : {attr::kDirectory, attr::kDirectory | attr::kHidden}) {
        std::vector<DirEntry> expected;
        for (const DirEntry& e : fsys->dir("C:\\Inst\\*.*", mask)) {
            if ((e.attributes & attr::kDirectory) != 0) expected.push_back(e);
        }
        const std::vector<DirEntry> folders = fsys->dirFolders("c:\\inst\\*.*", mask);
        ASSERT_EQ(folders.size(), expected.size()) << mask;
        for (std::size_t i = 0; i < folders.size(); ++i) {
            EXPECT_EQ(folders[i].name, expected[i].name);
            EXPECT_EQ(folders[i].attributes, expected[i].attributes) << folders[i].name;
        }
    }
    std::vector<std::string> found;
    for (const DirEntry& e : fsys->dirFolders("C:\\Inst\\*.*")) found.push_back(e.name);
    // With dirFolders' default mask, Hidden is left out, folder.exe and the link ToSub count as
    // folders, and the link to a file, ToExe, is not listed.
    EXPECT_EQ(found, (std::vector<std::string>{".", "..", "folder.exe", "Sub", "ToSub"}));
    // A file name gives nothing, while a folder named exactly, in any case, gives that one folder.
    EXPECT_TRUE(fsys->dirFolders("C:\\Inst\\Quorvanta.Exe").empty());
    EXPECT_EQ(fsys->dirFolders("C:\\Inst\\SUB").size(), 1u);
}

TEST_F(FileSystemTest, DirectorySearchOnDrivesThatAreNotThere) {
    // An unmapped letter counts as a bad file name, while a mapped drive whose folder is gone is
    // not ready. exists simply answers false.
    EXPECT_EQ(vbErrorNumberOf([&] { fsys->dir("Q:\\*.*"); }), vberr::kBadFileName);
    fs::remove_all(box.driveFolder('D'));
    EXPECT_EQ(vbErrorNumberOf([&] { fsys->dir("D:\\*.*"); }), vberr::kDiskNotReady);
    EXPECT_FALSE(fsys->exists("D:\\x"));
}

TEST_F(FileSystemTest, CurrentDirectoryIsKeptPerDrive) {
    box.makeFolder("C:\\Upgrade\\Work");
    box.makeFolder("D:\\Trading");
    // The typed spelling upgrade is kept rather than the disk's Upgrade, as curDir shows.
    fsys->setCurrentDirectory("c:\\upgrade");
    EXPECT_EQ(fsys->curDir(), "C:\\upgrade");
    fsys->chDir("D:\\Trading");  // another drive's folder: the current drive stays
    EXPECT_EQ(fsys->curDir(), "C:\\upgrade");
    EXPECT_EQ(fsys->curDir('D'), "D:\\Trading");
    // A relative path joins the current drive's folder, and D:Stocks joins D's own current folder,
    // D:\Trading.
    EXPECT_EQ(fsys->fullPathText("Work\\x.txt"), "C:\\upgrade\\Work\\x.txt");
    EXPECT_EQ(fsys->fullPathText("D:Stocks"), "D:\\Trading\\Stocks");
    fsys->chDrive("d");
    EXPECT_EQ(fsys->curDir(), "D:\\Trading");
    // A failed chDir or chDrive leaves the current folder as it was.
    EXPECT_EQ(vbErrorNumberOf([&] { fsys->chDir("D:\\Nowhere"); }), vberr::kPathNotFound);
    EXPECT_EQ(vbErrorNumberOf([&] { fsys->chDrive("Q:"); }), vberr::kDeviceUnavailable);
    EXPECT_EQ(fsys->curDir(), "D:\\Trading");
}

TEST_F(FileSystemTest, HostPathsAreTakenThroughTheDriveMap) {
    box.writeFile("D:\\Trading\\x.txt", "x");
    const std::string host = (box.driveFolder('D') / "Trading" / "x.txt").string();
    // A host path under D's folder is turned back into a D: path, and a host path under no drive
    // is a bad file name.
    EXPECT_EQ(fsys->fullPathText(host), "D:\\Trading\\x.txt");
    EXPECT_TRUE(fsys->isFile(host));
    EXPECT_EQ(vbErrorNumberOf([&] { fsys->fullPath("/definitely/elsewhere"); }), vberr::kBadFileName);
}

TEST_F(FileSystemTest, APathTakesTheSpellingOnDiskOfEveryExistingName) {
    box.writeFile("D:\\Trading\\Stocks\\Q_IDX1.BTR", "x");
    box.makeFolder("D:\\Trading\\Ωmega");
    fsys->setCurrentDirectory("D:\\TRADING");
    const struct {
        const char* typed;
        const char* onDisk;
    } cases[] = {
        {"d:\\trading\\STOCKS", "D:\\Trading\\Stocks"},
        {"D:\\TRADING\\stocks\\q_idx1.btr", "D:\\Trading\\Stocks\\Q_IDX1.BTR"},
        {"d:\\trading\\ωMEGA\\", "D:\\Trading\\Ωmega"},
        {"d:\\trading\\stocks\\NEW\\sub", "D:\\Trading\\Stocks\\NEW\\sub"},  // the rest as given
        {"stocks\\..\\STOCKS", "D:\\Trading\\Stocks"},                        // relative to the current folder
        {"d:\\", "D:\\"},
        {"d:\\Trading\\Stocks\\Q_IDX1.BTR\\deeper", "D:\\Trading\\Stocks\\Q_IDX1.BTR\\deeper"},
        {"q:\\trading", "Q:\\trading"},                                          // a drive that is not mapped
    };
    for (const auto& c : cases) EXPECT_EQ(fsys->spellingOnDisk(c.typed).text(), c.onDisk) << c.typed;
    // A character that Windows refuses raises kBadFileName instead of producing a path.
    EXPECT_EQ(vbErrorNumberOf([&] { fsys->spellingOnDisk("D:\\a<b"); }), vberr::kBadFileName);
}

}  // namespace
}  // namespace platform
