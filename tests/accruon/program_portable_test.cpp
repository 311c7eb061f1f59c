// The built program over ordinary folders of this computer, on every
// system: on Windows (and under Wine) with the system's drives, over Linux
// through Z:. Its messages go to standard error alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "accruon/message.h"
#include "test_support/program_run.h"
#include "test_support/temp_folder.h"

namespace accruon {
namespace {

namespace fs = std::filesystem;
using testsupport::ProgramResult;
using testsupport::TempFolder;

constexpr const char* kWorkedExample = "01/04/10,5.0\r\n01/05/10,4.0\r\n01/06/10,6.0\r\n01/07/10,5.5\r\n";
constexpr const char* kWorkedExamplePrices =
    "01/05/10,0.999722165120885\r\n01/06/10,0.999833291664095\r\n01/07/10,1\r\n";
constexpr const char* kOmega = "\xCF\x89mega";  // a name beyond any ANSI code page's

// The program lies in <temp>\Data, as Tallyscript's batch file has it, and
// is started from <temp>.
class ProgramPortableTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(data());
        fs::copy_file(ACCRUON_PROGRAM, program());
    }

    fs::path data() const { return temp_.path() / "Data"; }
    fs::path program() const { return data() / fs::path(ACCRUON_PROGRAM).filename(); }
    fs::path file(const std::string& utf8Name) const { return temp_.path() / fs::u8path(utf8Name); }

    void write(const fs::path& file, const std::string& content) const {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }

    ProgramResult run(const std::vector<std::string>& arguments,
                      std::map<std::string, std::string> environment = {{kNoMessageBoxVariable, "1"}}) {
#ifndef _WIN32
        environment["WINEPREFIX"] = (temp_.path() / "no-prefix").string();  // no drive but Z:
#endif
        return testsupport::runProgram(program(), arguments, temp_.path(), environment);
    }

    // A file of the temporary folder as the program names it in full.
    std::string windowsPath(const std::string& name) const {
#ifdef _WIN32
        return file(name).string();
#else
        std::string text = "Z:" + file(name).string();
        for (char& c : text) {
            if (c == '/') c = '\\';
        }
        return text;
#endif
    }

    // A yield file hidden as the system hides files; its name.
    std::string hiddenFile() const {
#ifdef _WIN32
        write(file("hidden.txt"), kWorkedExample);
        ::SetFileAttributesW(file("hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
        return "hidden.txt";
#else
        write(file(".hidden.txt"), kWorkedExample);  // a leading dot hides, as under Wine
        return ".hidden.txt";
#endif
    }

    TempFolder temp_;
};

TEST_F(ProgramPortableTest, ConvertsSilentlyFromTheCallersAndFromItsOwnFolder) {
    write(file("in.txt"), kWorkedExample);
    write(data() / "Rates" / "Mm0.txt", kWorkedExample);
    fs::create_directories(data() / "Selects-CSI");
    write(file(std::string(kOmega) + ".txt"), kWorkedExample);
    const struct {
        std::vector<std::string> arguments;
        fs::path written;
    } cases[] = {
        {{"in.txt", "out.txt"}, file("out.txt")},
        // ".." stands for the program's own folder
        {{"..\\Rates\\Mm0.txt", "Data\\Selects-CSI\\90TB.txt"}, data() / "Selects-CSI" / "90TB.txt"},
        {{windowsPath("in.txt"), windowsPath("full.txt")}, file("full.txt")},
        // names beyond the ANSI code page; the output path holds a blank
        {{std::string(kOmega) + ".txt", kOmega, "prices.txt"}, file(std::string(kOmega) + " prices.txt")},
    };
    for (const auto& [arguments, written] : cases) {
        const ProgramResult result = run(arguments);
        EXPECT_EQ(result.status, 0) << arguments[0];
        EXPECT_EQ(result.err, "") << arguments[0];
        EXPECT_EQ(result.out, "") << arguments[0];
        EXPECT_EQ(testsupport::readWhole(written), kWorkedExamplePrices) << arguments[0];
    }
}

TEST_F(ProgramPortableTest, EveryFailureIsOneLineOnStandardErrorAndStatusOne) {
    write(file("bad.txt"), "a 5\r\nb x\r\n");
    write(file("out.txt"), "old prices\r\n");
    const std::string hidden = hiddenFile();
    const std::string omega = std::string(kOmega) + ".txt";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "Accruon: Bad Path or syntax. \n"},  // the beep is no part of the line
        {{"in.txt"}, "Accruon: Bad Path or syntax. \n"},
        {{"none.txt", "out.txt"}, "Accruon: Bad Path or syntax. File Not Found none.txt\n"},
        {{omega, "out.txt"}, "Accruon: Bad Path or syntax. File Not Found " + omega + "\n"},
        {{hidden, "out.txt"}, "Accruon: Bad Path or syntax. File Not Found " + hidden + "\n"},
        {{"Data\\..\\bad.txt", "out.txt"}, "Accruon: Bad Path or syntax. File Not Found Data\\..\\bad.txt\n"},
        {{"bad.txt", "out.txt"},
         "Accruon: Error in line 2 of \"" + windowsPath("bad.txt") + "\": the yield \"x\" is not a number\n"},
    };
    for (const auto& [arguments, line] : cases) {
        const ProgramResult result = run(arguments);
        EXPECT_EQ(result.status, 1) << line;
        EXPECT_EQ(result.err, line);
        EXPECT_EQ(result.out, "") << line;
    }
    EXPECT_EQ(testsupport::readWhole(file("out.txt")), "old prices\r\n");
}

TEST_F(ProgramPortableTest, AWriteFailureNamesThePriceFile) {
    write(file("in.txt"), kWorkedExample);
    const ProgramResult result = run({"in.txt", "no-folder\\out.txt"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Accruon: Error writing the price file \"" + windowsPath("no-folder\\out.txt") +
                              "\": Path not found (error 76)\n");
}

}  // namespace
}  // namespace accruon
