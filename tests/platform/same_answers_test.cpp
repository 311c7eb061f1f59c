// One table of cases that both backends must answer alike: the run time's
// error numbers for the same faults, the order of a directory search, the
// attributes, names without regard to case, and a file with two names. The
// cases speak Windows paths only, under a scratch folder: over Linux on
// drives mapped onto temporary folders, on Windows in the system's
// temporary folder on its own drive.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/vb_error.h"
#include "test_support/link_count.h"
#include "vb_error_number.h"
#include "host_calls.h"
#include "platform/host_name.h"
#include "platform/host_path_text.h"
#ifdef _WIN32
#include <windows.h>
#endif

namespace platform {
namespace {

namespace stdfs = std::filesystem;

class SameAnswersTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = stdfs::temp_directory_path() /
                   ("qv-same-answers-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        stdfs::create_directories(scratch_ / "C");
        // The same on both systems: drive C: stands for a temporary folder.
        DriveMap drives;
        drives.add('C', scratch_ / "C");
        fsys = std::make_unique<FileSystem>(std::move(drives));
        base = "C:\\";
        if (base.back() != '\\') base += '\\';
        for (char letter = 'Z'; letter >= 'A'; --letter) {
            if (!fsys->drives().root(letter)) {
                noDrive = std::string(1, letter) + ":\\";
                break;
            }
        }
        fsys->mkDir(at("Src"));
        write("Src\\Orders.mdb", "orders");
        write("Src\\Rules.GBL", "gbl");
        write("Src\\Layout.gbl", "gbl");
        write("Src\\Keep.txt", "keep");
        write("Src\\Locked.txt", "locked");
        fsys->setAttr(at("Src\\Locked.txt"), attr::kReadOnly);
        fsys->mkDir(at("Full"));
        fsys->mkDir(at("Full\\Sub"));
    }
    void TearDown() override {
        std::error_code ec;
        for (const auto& e : stdfs::recursive_directory_iterator(scratch_, ec)) {
            stdfs::permissions(e.path(), stdfs::perms::owner_write, stdfs::perm_options::add, ec);
        }
#ifdef _WIN32
        // Read-only files refuse deletion on Windows.
        for (const auto& e : stdfs::recursive_directory_iterator(scratch_, ec)) {
            if (!e.is_directory(ec)) fsys->setAttr(fsys->toWindows(e.path())->text(), attr::kNormal);
        }
#endif
        stdfs::remove_all(scratch_, ec);
    }
    std::string at(std::string_view relative) const { return base + std::string(relative); }
    void write(std::string_view relative, std::string_view content) {
        TextWriter w = TextWriter::open(*fsys, at(relative), TextMode::Output);
        w.write(content);
        w.close();
    }
    std::string read(std::string_view relative) const {
        const auto bytes = readBinaryFile(*fsys, at(relative));
        return std::string(bytes.begin(), bytes.end());
    }

    stdfs::path scratch_;
    std::unique_ptr<FileSystem> fsys;
    std::string base;     // "C:\\"
    std::string noDrive;  // a drive letter the system does not have, "Q:\"
};

TEST_F(SameAnswersTest, TheSameFaultGivesTheSameNumber) {
    FileSystem& f = *fsys;
    const struct {
        const char* what;
        std::function<void()> op;
        int number;
    } cases[] = {
        {"MkDir of an existing folder", [&] { f.mkDir(at("src")); }, 75},
        {"MkDir under a missing folder", [&] { f.mkDir(at("No\\New")); }, 76},
        {"MkDir on a drive that does not exist", [&] { f.mkDir(noDrive + "New"); }, 76},
        {"MkDir of a name Windows refuses", [&] { f.mkDir(at("a<b")); }, 52},
        {"RmDir of a folder with content", [&] { f.rmDir(at("Full")); }, 75},
        {"RmDir of a missing folder", [&] { f.rmDir(at("Nothing")); }, 76},
        {"RmDir of a file", [&] { f.rmDir(at("Src\\Keep.txt")); }, 76},
        {"FileCopy of a missing file", [&] { f.fileCopy(at("Src\\None.mdb"), at("x")); }, 53},
        {"FileCopy from a missing folder", [&] { f.fileCopy(at("None\\a"), at("x")); }, 76},
        {"FileCopy of a folder", [&] { f.fileCopy(at("Full"), at("x")); }, 53},
        {"FileCopy into a missing folder", [&] { f.fileCopy(at("Src\\Keep.txt"), at("No\\x")); }, 76},
        {"FileCopy onto itself", [&] { f.fileCopy(at("Src\\Keep.txt"), at("src\\KEEP.TXT")); }, 70},
        {"FileCopy onto a folder", [&] { f.fileCopy(at("Src\\Keep.txt"), at("Full\\Sub")); }, 75},
        {"FileCopy onto a read-only file", [&] { f.fileCopy(at("Src\\Keep.txt"), at("Src\\Locked.txt")); }, 75},
        {"Name onto an existing file", [&] { f.rename(at("Src\\Keep.txt"), at("Src\\orders.MDB")); }, 58},
        {"Name of a missing file", [&] { f.rename(at("Src\\None"), at("Src\\Other")); }, 53},
        {"Name into a missing folder", [&] { f.rename(at("Src\\Keep.txt"), at("No\\x")); }, 76},
        {"Name across drives", [&] { f.rename(at("Src\\Keep.txt"), noDrive + "Keep.txt"); }, 74},
        {"Link of a missing file", [&] { f.hardLink(at("Src\\None"), at("Src\\Other")); }, 53},
        {"Link of a folder", [&] { f.hardLink(at("Full"), at("Other")); }, 53},
        {"Link onto an existing file", [&] { f.hardLink(at("Src\\Keep.txt"), at("SRC\\orders.mdb")); }, 58},
        {"Link into a missing folder", [&] { f.hardLink(at("Src\\Keep.txt"), at("No\\x")); }, 76},
        {"Kill with no match", [&] { f.kill(at("Src\\*.eod")); }, 53},
        {"Kill in a missing folder", [&] { f.kill(at("None\\*.eod")); }, 76},
        {"Kill of a read-only file", [&] { f.kill(at("Src\\Locked.txt")); }, 75},
        {"GetAttr of a missing file", [&] { f.getAttr(at("Src\\None")); }, 53},
        {"GetAttr in a missing folder", [&] { f.getAttr(at("None\\x")); }, 76},
        {"SetAttr of a missing file", [&] { f.setAttr(at("Src\\None"), attr::kHidden); }, 53},
        {"FileLen of a missing file", [&] { f.fileLen(at("Src\\None")); }, 53},
        {"ChDir to a missing folder", [&] { f.chDir(at("Nothing")); }, 76},
        {"ChDir to a file", [&] { f.chDir(at("Src\\Keep.txt")); }, 76},
        {"ChDrive to a drive that does not exist", [&] { f.chDrive(noDrive); }, 68},
        {"Dir on a drive that does not exist", [&] { f.dir(noDrive + "*.*"); }, 52},
        {"Open of a missing file", [&] { TextReader::open(f, at("Src\\None.txt")); }, 53},
        {"Open in a missing folder", [&] { TextReader::open(f, at("None\\a.txt")); }, 76},
        {"Open of a folder", [&] { TextReader::open(f, at("Full")); }, 75},
        {"Open For Output of a read-only file", [&] { TextWriter::open(f, at("src\\locked.TXT"), TextMode::Output); }, 75},
        {"Open For Append of a read-only file", [&] { TextWriter::open(f, at("Src\\Locked.txt"), TextMode::Append); }, 75},
        {"Open For Output in a missing folder", [&] { TextWriter::open(f, at("No\\x.txt"), TextMode::Output); }, 76},
        {"Random access to a read-only file", [&] { RecordFile::open(f, at("Src\\Locked.txt"), 4); }, 75},
        {"Get of record 0", [&] { RecordFile::open(f, at("Src\\Keep.txt"), 2).get(0); }, 63},
    };
    for (const auto& c : cases) EXPECT_EQ(vbErrorNumberOf(c.op), c.number) << c.what;
    // Nothing of the sources was lost on the way.
    EXPECT_EQ(read("Src\\Keep.txt"), "keep");
    EXPECT_EQ(read("Src\\Orders.mdb"), "orders");
    EXPECT_EQ(read("Src\\Locked.txt"), "locked");
}

std::string names(const std::vector<DirEntry>& entries) {
    std::string out;
    for (const auto& e : entries) out += e.name + "|";
    return out;
}

TEST_F(SameAnswersTest, ADirectorySearchListsTheSameNamesInTheSameOrder) {
    fsys->mkDir(at("List"));
    for (const char* name : {"b.txt", "A.txt", "a1.txt", "Ärger.txt", "_x.txt", "Zeta.TXT", "ωmega.txt", "Ωmega2.txt",
                             "index.html", "README", "notes.txt.bak"}) {
        write(std::string("List\\") + name, "x");
    }
    fsys->mkDir(at("List\\Folder.txt"));
    write("List\\Hidden.txt", "h");
    fsys->setAttr(at("List\\Hidden.txt"), attr::kHidden);
    const struct {
        const char* pattern;
        int attributes;
        const char* listed;
    } cases[] = {
        {"*.txt", attr::kNormal, "_x.txt|A.txt|a1.txt|b.txt|Zeta.TXT|Ärger.txt|ωmega.txt|Ωmega2.txt|"},
        {"*.TXT", attr::kHidden, "_x.txt|A.txt|a1.txt|b.txt|Hidden.txt|Zeta.TXT|Ärger.txt|ωmega.txt|Ωmega2.txt|"},
        {"*.txt", attr::kDirectory, "_x.txt|A.txt|a1.txt|b.txt|Folder.txt|Zeta.TXT|Ärger.txt|ωmega.txt|Ωmega2.txt|"},
        {"*", attr::kDirectory, ".|..|_x.txt|A.txt|a1.txt|b.txt|Folder.txt|index.html|notes.txt.bak|README|Zeta.TXT|"
                                "Ärger.txt|ωmega.txt|Ωmega2.txt|"},
        {"Ω*", attr::kNormal, "ωmega.txt|Ωmega2.txt|"},
        {"*.htm", attr::kNormal, ""},  // no match through a short 8.3 name
        {"*.", attr::kNormal, "README|"},
        {"a?.txt", attr::kNormal, "a1.txt|"},
        {"readme", attr::kNormal, "README|"},
        {"missing.txt", attr::kNormal, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names(fsys->dir(at(std::string("List\\") + c.pattern), c.attributes)), c.listed) << c.pattern;
    }
    EXPECT_EQ(names(fsys->dirFolders(at("List\\*"))), ".|..|Folder.txt|");
    EXPECT_EQ(names(fsys->dir(at("None\\*.*"))), "");  // a missing folder lists nothing
}

TEST_F(SameAnswersTest, AttributesAndNamesWithoutRegardToCase) {
    constexpr int kCompared = attr::kReadOnly | attr::kHidden | attr::kSystem | attr::kDirectory;
    const struct {
        int set;
        int read;
    } cases[] = {
        {attr::kNormal, attr::kNormal},
        {attr::kReadOnly, attr::kReadOnly},
        {attr::kHidden, attr::kHidden},
        {attr::kSystem, attr::kSystem},
        {attr::kHidden | attr::kSystem | attr::kReadOnly, attr::kHidden | attr::kSystem | attr::kReadOnly},
        {attr::kNormal, attr::kNormal},
    };
    for (const auto& c : cases) {
        fsys->setAttr(at("src\\keep.TXT"), c.set);
        EXPECT_EQ(fsys->getAttr(at("Src\\Keep.txt")) & kCompared, c.read) << c.set;
    }
    EXPECT_EQ(fsys->getAttr(at("FULL\\sub")) & kCompared, attr::kDirectory);

    EXPECT_TRUE(fsys->exists(at("SRC\\ORDERS.mdb")));
    EXPECT_TRUE(fsys->isFile(at("src\\orders.MDB")));
    EXPECT_TRUE(fsys->isDirectory(at("full\\SUB")));
    EXPECT_EQ(fsys->spellingOnDisk(at("src\\ORDERS.MDB")).text(), at("Src\\Orders.mdb"));
    EXPECT_EQ(fsys->spellingOnDisk(at("SRC\\new\\x")).text(), at("Src\\new\\x"));
    EXPECT_EQ(fsys->spellingOnDisk(at("src\\orders.mdb\\x")).text(), at("Src\\orders.mdb\\x"));  // no folder
    EXPECT_EQ(fsys->fileLen(at("SRC\\orders.mdb")), 6);
    fsys->rename(at("Src\\Keep.txt"), at("Src\\KEEP.TXT"));  // a change of letter case only
    EXPECT_EQ(names(fsys->dir(at("Src\\keep.*"))), "KEEP.TXT|");
    fsys->fileCopy(at("Src\\Orders.mdb"), at("Src\\KEEP.txt"));  // replaces; the name stays as it is on disk
    EXPECT_EQ(names(fsys->dir(at("Src\\keep.*"))), "KEEP.TXT|");
    EXPECT_EQ(read("Src\\keep.txt"), "orders");
}

TEST_F(SameAnswersTest, ALinkSpansNoDrive) {
    EXPECT_FALSE(fsys->hardLink(at("Src\\Keep.txt"), noDrive + "Keep.txt"));  // the caller copies instead
    EXPECT_TRUE(fsys->hardLink(at("Src\\Keep.txt"), at("Full\\Keep.txt")));
    EXPECT_EQ(read("Full\\keep.TXT"), "keep");
}

// A relocated file stays under two names until its old one is removed;
// no writer of the layer may change the content of the other name.
TEST_F(SameAnswersTest, AWriteThroughOneNameNeverReachesTheOther) {
    const struct {
        const char* what;
        std::function<void(FileSystem&, const std::string&)> op;
        const char* written;
    } cases[] = {
        {"Open For Output",
         [](FileSystem& f, const std::string& p) {
             TextWriter w = TextWriter::open(f, p, TextMode::Output);
             w.write("new");
             w.close();
         },
         "new"},
        {"Open For Append",
         [](FileSystem& f, const std::string& p) {
             TextWriter w = TextWriter::open(f, p, TextMode::Append);
             w.write("+");
             w.close();
         },
         "0123456789+"},
        {"Put of a record",
         [](FileSystem& f, const std::string& p) { RecordFile::open(f, p, 2).put(2, "ab"); },
         "01ab456789"},
        {"FileCopy onto it",
         [this](FileSystem& f, const std::string& p) { f.fileCopy(at("Src\\Keep.txt"), p); },
         "keep"},
    };
    fsys->mkDir(at("Old"));
    fsys->mkDir(at("New"));
    for (const auto& c : cases) {
        write("Old\\Index.btr", "0123456789");
        if (fsys->exists(at("New\\Index.btr"))) fsys->kill(at("New\\Index.btr"));
        const auto oldHost = fsys->findHost(at("Old\\Index.btr"));
        ASSERT_TRUE(oldHost);
        ASSERT_TRUE(fsys->hardLink(at("old\\INDEX.btr"), at("New\\Index.btr")));
        ASSERT_EQ(testsupport::linkCount(*oldHost), 2u);
        ASSERT_EQ(read("New\\Index.btr"), "0123456789");
        c.op(*fsys, at("new\\INDEX.BTR"));
        EXPECT_EQ(read("New\\Index.btr"), c.written) << c.what;
        EXPECT_EQ(read("Old\\Index.btr"), "0123456789") << c.what;
        EXPECT_EQ(testsupport::linkCount(*oldHost), 1u) << c.what;
        EXPECT_EQ(names(fsys->dir(at("New\\*.*"), attr::kHidden)), "Index.btr|") << c.what;  // nothing left beside it
    }
}

#ifdef _WIN32
constexpr detail::HostError kAccessDenied = ERROR_ACCESS_DENIED;
#else
constexpr detail::HostError kAccessDenied = EACCES;
#endif

// The host's answer to listing any folder: access denied (a folder whose
// rights keep this user out, which root over Linux cannot be made to meet).
detail::HostError listingRefused(std::string_view call) { return call == "list" ? kAccessDenied : 0; }

TEST_F(SameAnswersTest, AFolderThatCannotBeReadIsAnErrorNotAnEmptyFolder) {
    write("Full\\Rules.GBL", "gbl");
    detail::setHostFaultHook(listingRefused);
    const int kill = vbErrorNumberOf([&] { fsys->kill(at("Full\\*.GBL")); });
    const int dir = vbErrorNumberOf([&] { fsys->dir(at("Full\\*.*")); });
    const int one = vbErrorNumberOf([&] { fsys->dir(at("Full\\Rules.gbl")); });  // no listing needed
    detail::setHostFaultHook(nullptr);
    EXPECT_EQ(kill, 70);
    EXPECT_EQ(dir, 70);
    EXPECT_EQ(one, 0);
    EXPECT_EQ(read("Full\\Rules.GBL"), "gbl");
}

TEST_F(SameAnswersTest, RemovingOneNameOfAReadOnlyFileKeepsTheMarkUnderTheOther) {
    // The relocation's discarded links and the deployment's removal go
    // through this one routine.
    ASSERT_TRUE(fsys->hardLink(at("Src\\Locked.txt"), at("Full\\Second.txt")));
    const auto second = fsys->findHost(at("Full\\Second.txt"));
    ASSERT_TRUE(second);
    EXPECT_EQ(removeHostName(hostText(*second)), 0);
    EXPECT_FALSE(fsys->exists(at("Full\\Second.txt")));
    EXPECT_EQ(fsys->getAttr(at("Src\\Locked.txt")) & attr::kReadOnly, attr::kReadOnly);
    EXPECT_EQ(read("Src\\Locked.txt"), "locked");
    EXPECT_EQ(removeHostName(hostText(*second)), ENOENT);
}

}  // namespace
}  // namespace platform
