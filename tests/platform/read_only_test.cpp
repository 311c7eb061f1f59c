// The read-only attribute stops every writing operation with 75, also for
// root (these tests run as root in CI), and leaves the file as it was.
#include <gtest/gtest.h>

#include <functional>

#include "platform/files.h"
#include "platform/vb_error.h"
#include "world/sandbox.h"

namespace platform {
namespace {

class ReadOnlyTest : public ::testing::Test {
protected:
    void SetUp() override {
        box.writeFile("C:\\Data\\Locked.txt", "kept");
        box.writeFile("C:\\Data\\Other.txt", "other");
        fsys->setAttr("C:\\Data\\Locked.txt", attr::kReadOnly);
    }
    world::Sandbox box = world::Sandbox::create("read-only", {'C'});
    std::unique_ptr<FileSystem> fsys = box.fileSystem();
};

TEST_F(ReadOnlyTest, EveryWritingOperationIsRefusedWith75) {
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    const struct {
        const char* what;
        std::function<void(FileSystem&)> op;
        const char* detail;
    } cases[] = {
        {"Open For Output", [](FileSystem& f) { TextWriter::open(f, "C:\\Data\\Locked.txt", TextMode::Output); },
         "Open: C:\\Data\\Locked.txt: read-only"},
        {"Open For Append, another letter case",
         [](FileSystem& f) { TextWriter::open(f, "c:\\data\\LOCKED.TXT", TextMode::Append); },
         "Open: C:\\data\\LOCKED.TXT: read-only"},
        {"Open For Random", [](FileSystem& f) { RecordFile::open(f, "C:\\Data\\Locked.txt", 16); },
         "Open: C:\\Data\\Locked.txt: read-only"},
        {"Put of a whole binary file",
         [&bytes](FileSystem& f) { writeBinaryFile(f, "C:\\Data\\Locked.txt", bytes.data(), bytes.size()); },
         "Open: C:\\Data\\Locked.txt: read-only"},
        {"FileCopy onto it", [](FileSystem& f) { f.fileCopy("C:\\Data\\Other.txt", "C:\\Data\\Locked.txt"); },
         "FileCopy: C:\\Data\\Locked.txt: read-only"},
        {"Kill", [](FileSystem& f) { f.kill("C:\\Data\\Locked.txt"); }, "Kill: C:\\Data\\Locked.txt: read-only"},
    };
    for (const auto& c : cases) {
        try {
            c.op(*fsys);
            ADD_FAILURE() << c.what << ": written";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), vberr::kPathFileAccess) << c.what;
            EXPECT_EQ(e.detail(), c.detail) << c.what;
        }
        EXPECT_EQ(box.readFile("C:\\Data\\Locked.txt"), "kept") << c.what;
    }
}

TEST_F(ReadOnlyTest, NameOntoItIsRefusedAsAnExistingFile) {
    try {
        fsys->rename("C:\\Data\\Other.txt", "C:\\Data\\Locked.txt");
        FAIL() << "renamed onto a read-only file";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), vberr::kFileAlreadyExists);
    }
    EXPECT_EQ(box.readFile("C:\\Data\\Locked.txt"), "kept");
}

TEST_F(ReadOnlyTest, ReadingCopyingFromAndRenamingTheFileItselfStayAllowed) {
    auto reader = TextReader::open(*fsys, "C:\\Data\\Locked.txt");
    std::string line;
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, "kept");
    reader.close();
    fsys->fileCopy("C:\\Data\\Locked.txt", "C:\\Data\\Copy.txt");
    EXPECT_EQ(fsys->getAttr("C:\\Data\\Copy.txt"), attr::kReadOnly);  // the copy keeps the attribute
    fsys->rename("C:\\Data\\Locked.txt", "C:\\Data\\Renamed.txt");
    EXPECT_EQ(box.readFile("C:\\Data\\Renamed.txt"), "kept");
    fsys->setAttr("C:\\Data\\Renamed.txt", attr::kNormal);  // cleared, it is written again
    TextWriter::open(*fsys, "C:\\Data\\Renamed.txt", TextMode::Append).writeLine("more");
    EXPECT_EQ(box.readFile("C:\\Data\\Renamed.txt"), "keptmore\r\n");
}

}  // namespace
}  // namespace platform
