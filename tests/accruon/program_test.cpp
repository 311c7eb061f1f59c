// The built program, copied into C:\Data of a sandbox and started there
// with the sandbox's Wine-style prefix.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "accruon/message.h"
#include "test_support/program_run.h"
#include "test_support/temp_folder.h"
#include "world/sandbox.h"

namespace accruon {
namespace {

using testsupport::ProgramResult;
using testsupport::TempFolder;

constexpr const char* kWorkedExample = "01/04/10,5.0\r\n01/05/10,4.0\r\n01/06/10,6.0\r\n01/07/10,5.5\r\n";
constexpr const char* kWorkedExamplePrices = "01/05/10,0.999722165120885\r\n01/06/10,0.999833291664095\r\n01/07/10,1\r\n";

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox_.makeFolder("C:\\Data");
        std::filesystem::copy_file(ACCRUON_PROGRAM, program());
    }

    std::filesystem::path program() const { return sandbox_.host("C:\\Data\\accruon"); }

    ProgramResult run(const std::vector<std::string>& paths, const std::map<std::string, std::string>& environment = {},
                      const std::filesystem::path& workingFolder = std::filesystem::temp_directory_path()) {
        std::vector<std::string> arguments = sandbox_.optionArgs();
        arguments.insert(arguments.end(), paths.begin(), paths.end());
        return testsupport::runProgram(program(), arguments, workingFolder, environment);
    }

    // A dialog program that writes its arguments, one a line, into a file.
    std::string fakeDialog(const std::string& name) {
        const std::filesystem::path script = bin_.write(name, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$DIALOG_ARGS\"\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return (bin_.path() / "args").string();
    }

    world::Sandbox sandbox_ = world::Sandbox::create("accruon-program", {'C'});
    TempFolder bin_;
};

TEST_F(ProgramTest, ConvertsSilently) {
    sandbox_.writeFile("C:\\Data\\Rates\\Mm0.txt", kWorkedExample);
    sandbox_.makeFolder("C:\\Data\\Selects-CSI");
    const ProgramResult result = run({"C:\\Data\\Rates\\Mm0.txt", "C:\\Data\\selects-csi\\90TB.txt"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(sandbox_.readFile("C:\\Data\\Selects-CSI\\90TB.txt"), kWorkedExamplePrices);
}

TEST_F(ProgramTest, EveryFailureIsOneLineOnStandardErrorAndStatusOne) {
    sandbox_.writeFile("C:\\Data\\bad.txt", "a 5\r\nb x\r\n");
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "Accruon: Bad Path or syntax. \n"},  // the bell goes to the terminal, not here
        {{"in.txt"}, "Accruon: Bad Path or syntax. \n"},
        {{"C:\\Data\\none.txt", "out.txt"}, "Accruon: Bad Path or syntax. File Not Found C:\\Data\\none.txt\n"},
        {{"C:\\Data\\bad.txt", "out.txt"},
         "Accruon: Error in line 2 of \"C:\\Data\\bad.txt\": the yield \"x\" is not a number\n"},
    };
    for (const auto& [paths, line] : cases) {
        const ProgramResult result = run(paths);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, line);
        EXPECT_EQ(result.out, "");
    }
    EXPECT_FALSE(sandbox_.exists("C:\\Data\\out.txt"));
}

TEST_F(ProgramTest, RelativePathsStartInTheCallersFolder) {
    sandbox_.writeFile("C:\\Work\\in.txt", kWorkedExample);
    const ProgramResult result = run({"in.txt", "out.txt"}, {}, sandbox_.host("C:\\Work"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(sandbox_.readFile("C:\\Work\\out.txt"), kWorkedExamplePrices);
}

TEST_F(ProgramTest, RunsOnAPlainMachineWithoutAnyDrive) {
    // No --drive, no settings, no Wine prefix: "cd ~/rates && accruon
    // yields.txt prices.txt" works through Z:, the host's root.
    const TempFolder home;
    std::filesystem::create_directories(home.path() / "bin");
    std::filesystem::create_directories(home.path() / "rates");
    std::filesystem::copy_file(ACCRUON_PROGRAM, home.path() / "bin" / "accruon");
    home.write("rates/yields.txt", kWorkedExample);
    const ProgramResult result =
        testsupport::runProgram(home.path() / "bin" / "accruon", {"yields.txt", "prices.txt"}, home.path() / "rates",
                            {{"HOME", home.path().string()}, {"WINEPREFIX", (home.path() / "no-prefix").string()}});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(testsupport::readWhole(home.path() / "rates" / "prices.txt"), kWorkedExamplePrices);
}

TEST_F(ProgramTest, ShowsAMessageBoxOnADesktop) {
    const std::string argsFile = fakeDialog("xmessage");
    const ProgramResult result =
        run({"C:\\Data\\none.txt", "out.txt"}, {{"DISPLAY", ":99"}, {"PATH", bin_.path().string()}, {"DIALOG_ARGS", argsFile}});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Accruon: Bad Path or syntax. File Not Found C:\\Data\\none.txt\n");
    EXPECT_EQ(testsupport::readWhole(argsFile),
              "-title\nAccruon\n-center\n-buttons\nOK\n-default\nOK\n"
              "Bad Path or syntax. File Not Found C:\\Data\\none.txt\n");
}

TEST_F(ProgramTest, UsesZenityOnAWaylandDesktop) {
    const std::string argsFile = fakeDialog("zenity");
    const ProgramResult result =
        run({"in.txt"}, {{"WAYLAND_DISPLAY", "wayland-0"}, {"PATH", bin_.path().string()}, {"DIALOG_ARGS", argsFile}});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(testsupport::readWhole(argsFile), "--info\n--no-markup\n--title=Accruon\n--text=Bad Path or syntax. \n");
}

TEST_F(ProgramTest, TheLineAloneWhenMessageBoxesAreTurnedOff) {
    const std::string argsFile = fakeDialog("xmessage");
    const ProgramResult result = run({"in.txt"}, {{"DISPLAY", ":99"},
                                                  {"PATH", bin_.path().string()},
                                                  {"DIALOG_ARGS", argsFile},
                                                  {kNoMessageBoxVariable, "1"}});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Accruon: Bad Path or syntax. \n");
    EXPECT_FALSE(std::filesystem::exists(argsFile));
}

TEST_F(ProgramTest, GoesOnWithoutADialogProgram) {
    const ProgramResult result = run({"in.txt"}, {{"DISPLAY", ":99"}, {"PATH", bin_.path().string()}});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Accruon: Bad Path or syntax. \n");
}

// A locale whose decimal separator is neither "." nor ",": Pashto (U+066B).
class LocaleTest : public ProgramTest {
protected:
    static void SetUpTestSuite() {
        locales_ = new TempFolder;
        const std::string command = "localedef -i ps_AF -f UTF-8 " + (locales_->path() / "ps_AF.UTF-8").string() +
                                    " >/dev/null 2>&1";
        localeBuilt_ = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        delete locales_;
        locales_ = nullptr;
    }
    static TempFolder* locales_;
    static bool localeBuilt_;
};
TempFolder* LocaleTest::locales_ = nullptr;
bool LocaleTest::localeBuilt_ = false;

TEST_F(LocaleTest, ReadsTheLocalesDecimalSeparatorToo) {
    if (!localeBuilt_) GTEST_SKIP() << "localedef cannot build ps_AF.UTF-8 here";
    const std::map<std::string, std::string> pashto = {{"LOCPATH", locales_->path().string()},
                                                       {"LC_ALL", "ps_AF.UTF-8"}};
    sandbox_.writeFile("C:\\Data\\point.txt", "a 5.25\r\nb 4\r\nc 1\r\n");
    sandbox_.writeFile("C:\\Data\\local.txt", "a 5\xD9\xAB" "25\r\nb 4\r\nc 1\r\n");
    ASSERT_EQ(run({"C:\\Data\\point.txt", "C:\\Data\\expected.txt"}).status, 0);

    const ProgramResult result = run({"C:\\Data\\local.txt", "C:\\Data\\local-out.txt"}, pashto);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(sandbox_.readFile("C:\\Data\\local-out.txt"), sandbox_.readFile("C:\\Data\\expected.txt"));
    EXPECT_EQ(run({"C:\\Data\\point.txt", "C:\\Data\\point-out.txt"}, pashto).status, 0);  // "." stays valid
    EXPECT_EQ(sandbox_.readFile("C:\\Data\\point-out.txt"), "b,0.999888872685185\r\nc,1\r\n");

    const ProgramResult inC = run({"C:\\Data\\local.txt", "C:\\Data\\c-out.txt"}, {{"LC_ALL", "C"}});
    EXPECT_EQ(inC.err, "Accruon: Error in line 1 of \"C:\\Data\\local.txt\": the yield \"5\xD9\xAB" "25\" is not a number\n");
}

}  // namespace
}  // namespace accruon
