#include "platform/files.h"

#include <gtest/gtest.h>

#include "platform/vb_error.h"
#include "world/sandbox.h"

namespace platform {
namespace {

class FilesTest : public ::testing::Test {
protected:
    world::Sandbox box = world::Sandbox::create("files", {'C'});
    std::unique_ptr<FileSystem> fsys = box.fileSystem();
};

TEST_F(FilesTest, TextFilesEndLinesWithCrLfAndAppendKeepsContent) {
    box.makeFolder("C:\\Logs");
    {
        auto w = TextWriter::open(*fsys, "C:\\Logs\\QuorvantaUpgrade.Log", TextMode::Output);
        w.writeLine("Opened: 03-14-2008  17:05:09");
        w.writeLine("");
    }
    {
        auto w = TextWriter::open(*fsys, "c:\\logs\\quorvantaupgrade.log", TextMode::Append);
        w.writeLine("second");
        w.close();
    }
    EXPECT_EQ(box.readFile("C:\\Logs\\QuorvantaUpgrade.Log"), "Opened: 03-14-2008  17:05:09\r\n\r\nsecond\r\n");
    try {
        TextWriter::open(*fsys, "C:\\NoFolder\\x.log", TextMode::Append);
        FAIL();
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), vberr::kPathNotFound);
    }
}

TEST_F(FilesTest, LinesEndWithCrLfLfOrCrAlone) {
    box.writeFile("C:\\in.txt", "a\r\nb\nc\rd");
    auto r = TextReader::open(*fsys, "C:\\IN.TXT");
    std::string line;
    std::vector<std::string> lines;
    while (r.readLine(line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(r.eof());

    box.writeFile("C:\\blank.txt", "\r\n\r\n");
    auto b = TextReader::open(*fsys, "C:\\blank.txt");
    int n = 0;
    while (b.readLine(line)) ++n;
    EXPECT_EQ(n, 2);
}

TEST_F(FilesTest, OpeningForInputNamesWhatIsMissing) {
    struct Case {
        const char* path;
        int number;
    } cases[] = {{"C:\\none.txt", 53}, {"C:\\none\\x.txt", 76}};
    for (const auto& c : cases) {
        try {
            TextReader::open(*fsys, c.path);
            ADD_FAILURE() << c.path;
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), c.number) << c.path;
        }
    }
    box.makeFolder("C:\\Folder");
    try {
        TextReader::open(*fsys, "C:\\Folder");
        ADD_FAILURE();
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), vberr::kPathFileAccess);
    }
}

TEST_F(FilesTest, RecordFilesReadAndRewriteFixedLengthRecords) {
    box.makeFolder("C:\\DataTables");
    auto f = RecordFile::open(*fsys, "C:\\DataTables\\Q_IDX1.BTR", 341);  // created empty
    EXPECT_EQ(f.recordCount(), 0);
    f.put(1, std::string(341, 'a'));
    f.put(3, "short");
    EXPECT_EQ(f.recordCount(), 3);
    EXPECT_EQ(f.get(1), std::string(341, 'a'));
    EXPECT_EQ(f.get(2), std::string(341, '\0'));
    EXPECT_EQ(f.get(3).substr(0, 6), std::string("short\0", 6));
    EXPECT_EQ(f.get(9), std::string(341, '\0'));  // past the end reads as zeros
    EXPECT_THROW(f.get(0), VbError);
    f.close();
    EXPECT_EQ(fsys->fileLen("C:\\DataTables\\q_idx1.btr"), 3 * 341);
}

TEST_F(FilesTest, BinaryFilesRoundTrip) {
    const std::vector<std::uint8_t> bytes = {0, 1, 2, 0xFF, '\r', '\n'};
    writeBinaryFile(*fsys, "C:\\bin.dat", bytes.data(), bytes.size());
    EXPECT_EQ(readBinaryFile(*fsys, "c:\\BIN.DAT"), bytes);
}

}  // namespace
}  // namespace platform
