#include "accruon/run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/attributes.h"
#include "world/sandbox.h"

namespace accruon {
namespace {

// The worked example: four comma-delimited lines. Its prices, computed
// apart from the program (in double precision, rounded by "%.15g").
constexpr const char* kWorkedExample = "01/04/10,5.0\r\n01/05/10,4.0\r\n01/06/10,6.0\r\n01/07/10,5.5\r\n";
constexpr const char* kWorkedExamplePrices = "01/05/10,0.999722165120885\r\n01/06/10,0.999833291664095\r\n01/07/10,1\r\n";

// Accruon lies in C:\Data of a sandbox and is started from there; messages
// are collected.
class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox_.makeFolder("C:\\Data");
        startedFrom_ = std::filesystem::current_path();
        std::filesystem::current_path(sandbox_.host("C:\\Data"));
    }
    void TearDown() override { std::filesystem::current_path(startedFrom_); }

    int run(std::vector<std::string> paths, std::vector<std::string> options = {}) {
        std::vector<std::string> arguments = options;
        for (const std::string& a : sandbox_.optionArgs()) arguments.push_back(a);
        for (const std::string& p : paths) arguments.push_back(p);
        messages_.clear();
        return runAccruon(arguments, sandbox_.host("C:\\Data"), NumberFormat{},
                          [this](const Message& m) { messages_.push_back(m); });
    }
    // The one message of a failed run.
    std::string failure(std::vector<std::string> paths, std::vector<std::string> options = {}) {
        EXPECT_EQ(run(std::move(paths), std::move(options)), kExitFailure);
        EXPECT_EQ(messages_.size(), 1u);
        if (messages_.empty()) return "";
        EXPECT_FALSE(messages_[0].beep);
        return messages_[0].text;
    }

    world::Sandbox sandbox_ = world::Sandbox::create("accruon-run", {'C'});
    std::vector<Message> messages_;
    std::filesystem::path startedFrom_;
};

TEST_F(RunTest, ConvertsTheWorkedExampleSilently) {
    sandbox_.writeFile("C:\\Data\\Rates\\Mm0.txt", kWorkedExample);
    sandbox_.makeFolder("C:\\Data\\Selects-CSI");
    EXPECT_EQ(run({"C:\\Data\\Rates\\Mm0.txt", "C:\\Data\\selects-csi\\90TB.txt"}), kExitSuccess);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(sandbox_.readFile("C:\\Data\\Selects-CSI\\90TB.txt"), kWorkedExamplePrices);
}

TEST_F(RunTest, EdgeFilesConvert) {
    const std::pair<std::string, std::string> cases[] = {
        {"01/04/10 5.25", ""},                                   // one line: an empty price file
        {"01/04/10 5.25\r\n01/05/10 5.3\r\n", "01/05/10,1\r\n"},  // two lines: one price, 1
        {"a 5\rb 4\rc 6", "b,0.99988887345679\r\nc,1\r\n"},        // CR alone, no line end at the end
        {"d1 ,5\r\n d2 ,4\r\n", " d2 ,1\r\n"},                    // the date copied with its blanks
        {"01/04/10 5.25\r\n01/05/10,5.25\r\n01/06/10     5.25\r\n",
         "01/05/10,0.999854145399306\r\n01/06/10,1\r\n"},         // the three line forms
    };
    for (const auto& [content, prices] : cases) {
        sandbox_.writeFile("C:\\Data\\in.txt", content);
        sandbox_.writeFile("C:\\Data\\out.txt", "old content\r\n");
        EXPECT_EQ(run({"C:\\Data\\in.txt", "C:\\Data\\out.txt"}), kExitSuccess) << content;
        EXPECT_EQ(sandbox_.readFile("C:\\Data\\out.txt"), prices) << content;
    }
}

TEST_F(RunTest, TheOutputPathMayHoldBlanks) {
    sandbox_.writeFile("C:\\Data\\in.txt", kWorkedExample);
    sandbox_.makeFolder("C:\\out dir");
    EXPECT_EQ(run({"C:\\Data\\in.txt", "C:\\out", "dir\\p.txt"}), kExitSuccess);
    EXPECT_EQ(sandbox_.readFile("C:\\out dir\\p.txt"), kWorkedExamplePrices);
    // Options after the paths are part of the output path.
    EXPECT_EQ(run({"C:\\Data\\in.txt", "out.txt", "--config", "x"}), kExitSuccess);
    EXPECT_TRUE(sandbox_.exists("C:\\Data\\out.txt --config x"));
}

TEST_F(RunTest, RelativePathsStartInTheCallersFolderAndDotDotInTheProgramsFolder) {
    sandbox_.writeFile("C:\\Work\\in.txt", kWorkedExample);
    sandbox_.writeFile("C:\\Data\\Rates\\Mm0.txt", kWorkedExample);
    std::filesystem::current_path(sandbox_.host("C:\\Work"));
    EXPECT_EQ(run({"in.txt", "out.txt"}), kExitSuccess);
    EXPECT_EQ(sandbox_.readFile("C:\\Work\\out.txt"), kWorkedExamplePrices);
    EXPECT_EQ(run({"..\\Rates\\Mm0.txt", "..\\p.txt"}), kExitSuccess);
    EXPECT_EQ(sandbox_.readFile("C:\\p.txt"), kWorkedExamplePrices);  // only the input path is special
}

TEST_F(RunTest, BadArgumentTextsAreBadSyntax) {
    EXPECT_EQ(run({}), kExitFailure);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "Bad Path or syntax. ");
    EXPECT_TRUE(messages_[0].beep);

    EXPECT_EQ(failure({"C:\\Data\\in.txt"}), "Bad Path or syntax. ");
}

TEST_F(RunTest, RefusedInputPathsAreNotFound) {
    sandbox_.writeFile("C:\\Data\\Rates\\Mm0.txt", kWorkedExample);
    sandbox_.writeFile("C:\\Data\\Rates\\Hidden.txt", kWorkedExample);
    sandbox_.setHidden("C:\\Data\\Rates\\Hidden.txt");
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Data\\.\\Rates\\Mm0.txt", "Bad Path or syntax. File Not Found C:\\Data\\.\\Rates\\Mm0.txt"},
        {"C:\\Data\\Rates\\Hidden.txt", "Bad Path or syntax. File Not Found C:\\Data\\Rates\\Hidden.txt"},
        {"..\\Rates\\Missing.txt", "Bad Path or syntax. File Not Found C:\\Data\\Rates\\Missing.txt"},
        {"C:\\Data\\Rates", "Bad Path or syntax. File Not Found C:\\Data\\Rates"},
    };
    for (const auto& [path, message] : cases) {
        EXPECT_EQ(failure({path, "C:\\Data\\out.txt"}), message);
        EXPECT_FALSE(sandbox_.exists("C:\\Data\\out.txt"));
    }
}

TEST_F(RunTest, ABadYieldFileNamesLineAndCauseAndWritesNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "Error in line 1 of \"C:\\Data\\in.txt\": the yield file is empty"},
        {"a 5\r\n\r\nc 6\r\n", "Error in line 2 of \"C:\\Data\\in.txt\": the line is empty"},
        {"a 5\r\nb\r\n", "Error in line 2 of \"C:\\Data\\in.txt\": the line has fewer than two fields"},
        {"a 5\r\nb 4\r\n01/04/10 5.25,x\r\n", "Error in line 3 of \"C:\\Data\\in.txt\": the yield \"x\" is not a number"},
        {"a 1e308\r\nb 1e308\r\nc 1\r\n", "Error in line 3 of \"C:\\Data\\in.txt\": the price overflows"},
    };
    for (const auto& [content, message] : cases) {
        sandbox_.writeFile("C:\\Data\\in.txt", content);
        sandbox_.writeFile("C:\\Data\\out.txt", "kept\r\n");
        EXPECT_EQ(failure({"C:\\Data\\in.txt", "C:\\Data\\out.txt"}), message);
        EXPECT_EQ(sandbox_.readFile("C:\\Data\\out.txt"), "kept\r\n");  // not even opened
    }
}

TEST_F(RunTest, AWriteFailureNamesTheFileAndTheCause) {
    sandbox_.writeFile("C:\\Data\\in.txt", kWorkedExample);
    EXPECT_EQ(failure({"C:\\Data\\in.txt", "C:\\Missing\\p.txt"}),
              "Error writing the price file \"C:\\Missing\\p.txt\": Path not found (error 76)");
    EXPECT_EQ(failure({"C:\\Data\\in.txt", ""}),
              "Error writing the price file \"\": Bad file name or number (error 52)");
    // A device that is always full: the failure comes while writing.
    EXPECT_EQ(failure({"C:\\Data\\in.txt", "F:\\full"}, {"--drive", "F=/dev"}),
              "Error writing the price file \"F:\\full\": Disk full (error 61)");
}

TEST_F(RunTest, AReadOnlyPriceFileIsNotOverwritten) {
    sandbox_.writeFile("C:\\Data\\in.txt", kWorkedExample);
    sandbox_.writeFile("C:\\Data\\prices.txt", "kept\r\n");
    sandbox_.fileSystem()->setAttr("C:\\Data\\prices.txt", platform::attr::kReadOnly);
    EXPECT_EQ(failure({"C:\\Data\\in.txt", "C:\\Data\\PRICES.TXT"}),
              "Error writing the price file \"C:\\Data\\PRICES.TXT\": Path/File access error (error 75)");
    EXPECT_EQ(sandbox_.readFile("C:\\Data\\prices.txt"), "kept\r\n");
}

TEST_F(RunTest, BadOptionsStopTheStart) {
    sandbox_.writeFile("C:\\Data\\in.txt", kWorkedExample);
    EXPECT_EQ(failure({"C:\\Data\\in.txt", "out.txt"}, {"--drive", "bad"}),
              "Cannot start: --drive wants L=DIR, for example --drive C=/srv/winroot; got \"bad\"");
}

}  // namespace
}  // namespace accruon
