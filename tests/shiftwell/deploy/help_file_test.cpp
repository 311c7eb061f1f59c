// UnZipCHM_Help: the help file of the new program's edition, from HComb.Ifo.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "relocation_test_support.h"
#include "shiftwell/samples/sample_files.h"
#include "shiftwell/samples/zip_writer.h"

namespace {

using Lines = std::vector<std::string>;
using samples::ZipMember;

// Full path of the installed help file: the Help folder under the m_InstPath the fixture sets,
// with one fixed name whichever edition's entry was extracted.
constexpr char kTarget[] = "D:\\Inst\\Help\\Quorvanta_Help.chm";

// The year is stored as 2008, not as years since 1900, and tm_mon 2 is March because struct tm
// counts months from 0. Tests that hand this to mktime must subtract 1900 first.
std::tm entryDate() {
    std::tm t{};
    t.tm_year = 2008;
    t.tm_mon = 2;
    t.tm_mday = 14;
    t.tm_hour = 9;
    t.tm_min = 30;
    t.tm_sec = 12;
    return t;
}

class HelpFile : public reltest::PhaseSandbox {
protected:
    // m_InstPath keeps its trailing backslash, so "Help\\..." can be appended directly. The
    // default program carries the Professional marker.
    HelpFile() {
        box.makeFolder("D:\\Inst");
        context->m_InstPath = "D:\\Inst\\";
        program("Professional_Edition");
    }
    // Writes a sample program holding the given edition marker, at the path whose edition
    // UnZipCHM_Help reads.
    void program(const char* marker) { box.writeFile("C:\\Upgrade\\Quorvanta.Exe", samples::sampleProgram(marker)); }
    void archive(const std::vector<ZipMember>& members) {
        samples::writeZip(box.host("C:\\Upgrade\\HComb.Ifo"), members);
    }
    void bothHelpFiles() {
        archive({{"Quorvanta_Help_Pro.chm", "pro help", entryDate()},
                 {"Quorvanta_Help_Std.chm", "std help", entryDate()}});
    }
    // Changes the uncompressed size declared for the first entry: in the
    // central directory, and in its local header too when asked.
    void declareSize(std::uint32_t size, bool localHeaderToo = false) {
        // Both offsets follow the ZIP layout: the uncompressed size sits 24 bytes into a central
        // directory header and 22 bytes into a local header. find returns the first header of each
        // kind, which belongs to the first entry.
        std::string zip = box.readFile("C:\\Upgrade\\HComb.Ifo");
        const std::size_t central = zip.find("PK\x01\x02");
        // ASSERT_NE returns from this void helper on failure, so a zip without a central directory
        // is never rewritten.
        ASSERT_NE(central, std::string::npos);
        std::memcpy(zip.data() + central + 24, &size, 4);
        if (localHeaderToo) std::memcpy(zip.data() + zip.find("PK\x03\x04") + 22, &size, 4);
        box.writeFile("C:\\Upgrade\\HComb.Ifo", zip);
    }
    bool run() { return deployment->UnZipCHM_Help(); }
};

TEST_F(HelpFile, TheProfessionalHelpIsInstalledAndNothingIsLeftBehind) {
    bothHelpFiles();
    // A leftover Std file in the upgrade folder and an older installed help file. After the run
    // both extracted names must be gone, and the target must hold the Pro entry's bytes.
    box.writeFile("C:\\Upgrade\\Quorvanta_Help_Std.chm", "leftover");
    box.writeFile(kTarget, "older help");
    // UnZipCHM_Help returns false on success and true on every failure these tests check.
    EXPECT_FALSE(run());
    EXPECT_EQ(box.readFile(kTarget), "pro help");
    EXPECT_FALSE(box.exists("C:\\Upgrade\\Quorvanta_Help_Std.chm"));
    EXPECT_FALSE(box.exists("C:\\Upgrade\\Quorvanta_Help_Pro.chm"));
    EXPECT_EQ(view.processing, (Lines{"Searching for Help file.", "Found: Professional_Edition",
                                      "Extracting help file...", "Installing help file: D:\\Inst\\Help\\Quorvanta_Help.chm"}));
    EXPECT_TRUE(view.boxes.empty());
}

TEST_F(HelpFile, TheExtractedFileTakesTheEntrysDateAsLocalTime) {
    bothHelpFiles();
    // An existing empty file at the extraction name, so the extracted entry must replace it.
    box.writeFile("C:\\Upgrade\\Quorvanta_Help_Pro.chm", "");
    // Keep the extracted file: make the installation fail at its folder.
    box.writeFile("D:\\Inst\\Help", "a file, not a folder");
    run();
    std::tm local = entryDate();
    // Turns the fixture's raw year into years since 1900. tm_isdst -1 lets mktime choose daylight
    // saving, as local time would.
    local.tm_year -= 1900;
    local.tm_isdst = -1;
#ifdef _WIN32
    struct _stat64 st {};
    ASSERT_EQ(::_wstat64(box.host("C:\\Upgrade\\Quorvanta_Help_Pro.chm").c_str(), &st), 0);
#else
    struct stat st {};
    ASSERT_EQ(::stat(box.host("C:\\Upgrade\\Quorvanta_Help_Pro.chm").c_str(), &st), 0);
#endif
    EXPECT_EQ(st.st_mtime, std::mktime(&local));
    EXPECT_EQ(st.st_atime, std::mktime(&local));
}

TEST_F(HelpFile, RuntimeEditionGetsTheStandardHelp) {
    program("Runtime_Edition");
    bothHelpFiles();
    EXPECT_FALSE(run());
    EXPECT_EQ(box.readFile(kTarget), "std help");
}

// The entry under "help/" is skipped even though its last part matches. The all-capitals name
// matches, so exactly one extraction takes place.
TEST_F(HelpFile, AnEntryNameInOtherCapitalsMatchesOneInAFolderDoesNot) {
    archive({{"help/Quorvanta_Help_Pro.chm", "in a folder", entryDate()},
             {"QUORVANTA_HELP_PRO.CHM", "capitals", entryDate()}});
    EXPECT_FALSE(run());
    EXPECT_EQ(box.readFile(kTarget), "capitals");
    EXPECT_EQ(processingStarting("Extracting"), Lines{"Extracting help file..."});
}

// Both slash styles of a parent-folder entry are refused. The run then ends as if no matching
// entry existed.
TEST_F(HelpFile, AnEntryThatWouldLeaveTheFolderIsNeverWritten) {
    archive({{"../Quorvanta_Help_Pro.chm", "escapes", entryDate()},
             {"..\\Quorvanta_Help_Pro.chm", "escapes", entryDate()}});
    EXPECT_TRUE(run());
    EXPECT_FALSE(box.exists("C:\\Quorvanta_Help_Pro.chm"));
    EXPECT_EQ(view.boxes, Lines{"QuorvantaUpgrade: UnZipCHM_Help - Source File is missing..."});
}

TEST_F(HelpFile, AnAbsurdDeclaredSizeIsRefused) {
    // Only the central directory is changed here. 0x50000000 is 1342177280 in decimal, the number
    // the refusal quotes.
    archive({{"Quorvanta_Help_Pro.chm", "pro help", entryDate(), true}});
    declareSize(0x50000000u);
    EXPECT_TRUE(run());
    EXPECT_EQ(processingStarting("Refused"),
              Lines{"Refused help archive entry Quorvanta_Help_Pro.chm: it declares 1342177280 bytes"});
    EXPECT_FALSE(box.exists(kTarget));
}

TEST_F(HelpFile, BytesThatDoNotMatchTheDeclaredSizeAreRefused) {
    struct Case {
        std::uint32_t declared;
        bool localHeaderToo;  // false: the two headers disagree, and the entry does not open
        std::string refusal;
    };
    const std::string entry = "Refused help archive entry Quorvanta_Help_Pro.chm: ";
    // The entry holds 8 bytes ("pro help"). Declaring 5 in both headers fails on the checksum.
    // Declaring 12 in both fails on the size. Declaring 12 only in the central directory makes the
    // headers disagree: nothing is refused, and the entry simply counts as missing.
    for (const Case& c : {Case{5, true, entry + "its bytes do not match its checksum"},
                          Case{12, true, entry + "its bytes do not match its declared size of 12 bytes"},
                          Case{12, false, ""}}) {
        archive({{"Quorvanta_Help_Pro.chm", "pro help", entryDate(), true}});
        declareSize(c.declared, c.localHeaderToo);
        // The fixture is shared across the loop, so each case starts with an empty view.
        view.processing.clear();
        view.boxes.clear();
        EXPECT_TRUE(run());
        EXPECT_EQ(processingStarting("Refused"), c.refusal.empty() ? Lines{} : Lines{c.refusal});
        EXPECT_EQ(view.boxes, Lines{"QuorvantaUpgrade: UnZipCHM_Help - Source File is missing..."});
        EXPECT_FALSE(box.exists(kTarget));
    }
}

TEST_F(HelpFile, WrongEditionMissingArchiveAndNoEntryEachHaveTheirMessage) {
    struct Case {
        std::function<void()> setUp;
        std::string box;
    };
    const std::vector<Case> cases{
        {[&] { program("Home_Edition"); bothHelpFiles(); }, "Quorvanta.Exe is incorrect version..."},
        {[&] { std::filesystem::remove(box.host("C:\\Upgrade\\Quorvanta.Exe")); bothHelpFiles(); },
         "Did not find quorvanta.exe Error = 0"},
        {[&] { std::filesystem::remove(box.host("C:\\Upgrade\\HComb.Ifo")); }, "Did not find C:\\Upgrade\\HComb.Ifo"},
        {[&] { box.writeFile("C:\\Upgrade\\HComb.Ifo", "not a zip"); }, "UnZipCHM_Help - Source File is missing..."},
        {[&] { archive({{"Other.chm", "x", entryDate()}}); }, "UnZipCHM_Help - Source File is missing..."},
    };
    for (const Case& c : cases) {
        // The missing-program case deletes the program, so every case restores it first.
        program("Professional_Edition");
        c.setUp();
        view.boxes.clear();
        EXPECT_TRUE(run()) << c.box;
        ASSERT_FALSE(view.boxes.empty()) << c.box;
        EXPECT_EQ(view.boxes.front(), "QuorvantaUpgrade: " + c.box);
        EXPECT_FALSE(box.exists(kTarget));
    }
}

TEST_F(HelpFile, AnInstallationFailureIsReportedInTheRoutinesForms) {
    bothHelpFiles();
    box.writeFile("D:\\Inst\\Help", "a file where the folder should be");
    EXPECT_TRUE(run());
    const std::string text = "Source: C:\\Upgrade\\Quorvanta_Help_Pro.chm Destination: "
                             "D:\\Inst\\Help\\Quorvanta_Help.chm  UnZipCHM_Help error: 76";
    // The same text is shown twice in message boxes, and is logged as the last line of the
    // installation's log. Note the two spaces before the routine's name.
    EXPECT_EQ(view.boxes, (Lines{"QuorvantaUpgrade: " + text, "QuorvantaUpgrade: " + text}));
    EXPECT_EQ(lines("D:\\Inst\\QuorvantaUpgrade.Log").back(), text);
}

}  // namespace
