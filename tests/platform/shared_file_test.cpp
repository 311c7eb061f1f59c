// A file with two names (the relocation leaves a relocated file under its
// old and its new name until the removal): every writer of the layer gives
// the name it writes through a content of its own, and the other name keeps
// the content, the mode and the attributes it had.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/attributes.h"
#include "platform/files.h"
#include "world/sandbox.h"

namespace platform {
namespace {

class SharedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        box.writeFile("D:\\Old\\Index.btr", "0123456789");
        box.writeFile("C:\\New\\Other.txt", "other");
        box.makeFolder("C:\\New");
        ASSERT_EQ(::link(box.host("D:\\Old\\Index.btr").c_str(), box.host("C:\\New\\Index.btr").c_str()), 0);
    }
    std::size_t names(std::string_view winPath) const {
        struct stat st;
        return ::stat(box.host(winPath).c_str(), &st) == 0 ? st.st_nlink : 0;
    }
    std::vector<std::string> hiddenLeftovers() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(box.host("C:\\New"))) {
            if (e.path().filename().string().rfind(".~", 0) == 0) out.push_back(e.path().filename().string());
        }
        return out;
    }
    world::Sandbox box = world::Sandbox::create("shared-file", {'C', 'D'});
    std::unique_ptr<FileSystem> fsys = box.fileSystem();
};

TEST_F(SharedFileTest, EveryWriterLeavesTheOtherNameAsItWas) {
    const std::vector<std::uint8_t> bytes = {'b', 'i', 'n'};
    const struct {
        const char* what;
        std::function<void(FileSystem&)> op;
        const char* written;
    } cases[] = {
        {"Open For Output",
         [](FileSystem& f) {
             TextWriter w = TextWriter::open(f, "C:\\New\\Index.btr", TextMode::Output);
             w.write("new");
             w.close();
         },
         "new"},
        {"Open For Append",
         [](FileSystem& f) {
             TextWriter w = TextWriter::open(f, "c:\\new\\INDEX.BTR", TextMode::Append);
             w.write("+");
             w.close();
         },
         "0123456789+"},
        {"Put into a record",
         [](FileSystem& f) {
             RecordFile r = RecordFile::open(f, "C:\\New\\Index.btr", 5);
             r.put(2, "ABCDE");
             r.close();
         },
         "01234ABCDE"},
        {"Put of a whole binary file",
         [&bytes](FileSystem& f) { writeBinaryFile(f, "C:\\New\\Index.btr", bytes.data(), bytes.size()); },
         "bin"},
        {"FileCopy onto it", [](FileSystem& f) { f.fileCopy("C:\\New\\Other.txt", "C:\\New\\Index.btr"); },
         "other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(box.host("C:\\New\\Index.btr"));
        ASSERT_EQ(::link(box.host("D:\\Old\\Index.btr").c_str(), box.host("C:\\New\\Index.btr").c_str()), 0);
        c.op(*fsys);
        EXPECT_EQ(box.readFile("C:\\New\\Index.btr"), c.written);
        EXPECT_EQ(box.readFile("D:\\Old\\Index.btr"), "0123456789");
        EXPECT_EQ(names("D:\\Old\\Index.btr"), 1u);
        EXPECT_EQ(hiddenLeftovers(), std::vector<std::string>{});
    }
}

TEST_F(SharedFileTest, AnOwnCopyKeepsTimeModeAndAttributes) {
    fsys->setAttr("D:\\Old\\Index.btr", attr::kArchive | attr::kSystem);
    const auto before = std::filesystem::last_write_time(box.host("D:\\Old\\Index.btr"));
    RecordFile r = RecordFile::open(*fsys, "C:\\New\\Index.btr", 5);
    EXPECT_EQ(r.get(1), "01234");
    r.close();
    EXPECT_EQ(names("C:\\New\\Index.btr"), 1u);
    EXPECT_EQ(fsys->getAttr("C:\\New\\Index.btr"), attr::kArchive | attr::kSystem);
    EXPECT_EQ(std::filesystem::last_write_time(box.host("C:\\New\\Index.btr")), before);
}

TEST_F(SharedFileTest, ReadingAndAFileWithOneNameAreLeftAlone) {
    EXPECT_EQ(readBinaryFile(*fsys, "C:\\New\\Index.btr").size(), 10u);
    EXPECT_EQ(names("C:\\New\\Index.btr"), 2u);
    struct stat before, after;
    ::stat(box.host("C:\\New\\Other.txt").c_str(), &before);
    TextWriter w = TextWriter::open(*fsys, "C:\\New\\Other.txt", TextMode::Append);
    w.write("!");
    w.close();
    ::stat(box.host("C:\\New\\Other.txt").c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(box.readFile("C:\\New\\Other.txt"), "other!");
}

}  // namespace
}  // namespace platform
