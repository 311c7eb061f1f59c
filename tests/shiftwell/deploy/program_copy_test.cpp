// CopyQuorvantaToFolder and CopyDirscoutToFolder: one table of cases, run
// for both routines.
#include "download_test_support.h"
#include "platform/attributes.h"
#include "relocation_test_support.h"

namespace {

using Lines = std::vector<std::string>;

// One row per routine: the file it copies, the prefix of its error messages, and the member
// function to call. The Dirscout label carries its own "Err" spelling.
struct Routine {
    const char* file;
    const char* label;
    void (shiftwell::Deployment::*copy)(const std::string&);
};

const Routine kRoutines[] = {
    {"Quorvanta.Exe", "CopyQuorvantaToFolder error: ", &shiftwell::Deployment::CopyQuorvantaToFolder},
    {"Dirscout.Exe", "CopyDirscoutToFolderErr error: ", &shiftwell::Deployment::CopyDirscoutToFolder},
};

class ProgramCopy : public reltest::PhaseSandbox, public ::testing::WithParamInterface<Routine> {
protected:
    // Quorvanta.Exe copies are checked against a signature, so the test keys must be set before
    // any copy.
    ProgramCopy() { context->setSigningKeys(downloadtest::testKeyText()); }
    // Calls the routine of the current parameter through its member-function pointer.
    void copyTo(const std::string& folder) { ((*deployment).*(GetParam().copy))(folder); }
    std::string file() const { return GetParam().file; }
    // The new file; Quorvanta.Exe as a release brings it, with its edition
    // marker and its signature beside it.
    std::string newContent() const {
        return file() == "Quorvanta.Exe" ? downloadtest::programBytes(100) : "new " + file();
    }
    void placeNew() {
        if (file() == "Quorvanta.Exe") {
            downloadtest::placeSignedProgram(box, "C:\\Upgrade\\" + file(), newContent());
        } else {
            box.writeFile("C:\\Upgrade\\" + file(), newContent());
        }
    }
};

TEST_P(ProgramCopy, TheTargetFolderWithOrWithoutBackslashGetsTheFile) {
    placeNew();
    // The first pass copies into an empty folder. The second finds the first copy, kills it and
    // copies again. Processing is cleared each pass, so only the second pass's lines remain.
    for (const char* folder : {"C:\\Q", "C:\\Q\\"}) {
        box.makeFolder("C:\\Q");
        view.processing.clear();
        copyTo(folder);
        EXPECT_EQ(box.readFile("C:\\Q\\" + file()), newContent());
        EXPECT_EQ(view.processing.back(), "Copying new " + file() + " to C:\\Q\\" + file()) << folder;
    }
    EXPECT_EQ(view.processing.front(), "Killing: C:\\Q\\" + file());
    // Three messages were logged: one copy, then a kill and a copy. The two further lines are in
    // the log besides them.
    EXPECT_EQ(lines("C:\\Upgrade\\QuorvantaUpgrade.Log").size(), 2u + 3u);
    EXPECT_TRUE(view.boxes.empty());
}

TEST_P(ProgramCopy, AMissingSourceNamesTheCurrentFolderAndTouchesNothing) {
    box.writeFile("C:\\Q\\" + file(), "old");
    copyTo("C:\\Q");
    EXPECT_EQ(view.boxes, Lines{"QuorvantaUpgrade: The file " + file() +
                                " is missing from the folder C:\\Upgrade. Copy to the folder and try again."});
    EXPECT_EQ(box.readFile("C:\\Q\\" + file()), "old");
    EXPECT_TRUE(view.processing.empty());
}

TEST_P(ProgramCopy, AMissingTargetFolderIsError76WithSourceAndDestination) {
    placeNew();
    copyTo("C:\\Nowhere");
    EXPECT_EQ(view.boxes, Lines{"QuorvantaUpgrade: Source: C:\\Upgrade\\" + file() +
                                " Destination: C:\\Nowhere\\" + file() + "  " + GetParam().label + "76"});
}

TEST_P(ProgramCopy, ATargetThatCannotBeDeletedStaysAndTheCopyIsSkipped) {
    placeNew();
    box.writeFile("C:\\Q\\" + file(), "old");
    // A read-only target cannot be deleted. The routine shows its label with 75 and leaves the old
    // file.
    fs->setAttr("C:\\Q\\" + file(), platform::attr::kReadOnly);
    copyTo("C:\\Q");
    EXPECT_EQ(view.boxes, Lines{"QuorvantaUpgrade: " + std::string(GetParam().label) + "75"});
    EXPECT_EQ(box.readFile("C:\\Q\\" + file()), "old");
}

// Test names take the first eight characters: "Quorvant" and "Dirscout".
INSTANTIATE_TEST_SUITE_P(Routines, ProgramCopy, ::testing::ValuesIn(kRoutines),
                         [](const auto& param) { return std::string(param.param.file).substr(0, 8); });

}  // namespace
