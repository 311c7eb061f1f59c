// The relocation's folder walkers over a sandbox drive.
#include <filesystem>

#include "platform/attributes.h"
#include "relocation_test_support.h"

namespace {

using Lines = std::vector<std::string>;

// The source tree mixes what the walkers copy with what they must skip: the upgrade log, a program
// file, a folder named like a program, a hidden file and a system folder.
class FolderWalkers : public reltest::PhaseSandbox {
protected:
    FolderWalkers() {
        box.writeFile("D:\\Src\\Quorvanta.Exe", "MZ");
        box.writeFile("D:\\Src\\Notes.txt", "notes");
        box.writeFile("D:\\Src\\QuorvantaUpgrade.Log", "old log");
        box.writeFile("D:\\Src\\Rules\\A.sig", "rule");
        box.writeFile("D:\\Src\\Rules\\Deep\\B.siz", "size");
        box.writeFile("D:\\Src\\Tools.exe.d\\Inside.txt", "in a folder named like a program");
        box.writeFile("D:\\Src\\Secret.txt", "hidden");
        box.setHidden("D:\\Src\\Secret.txt");
        box.writeFile("D:\\Src\\Sys\\In.txt", "in a system folder");
        // No expected tree below contains Sys, so a folder marked system is skipped just like a
        // hidden one.
        box.setSystem("D:\\Src\\Sys");
#ifndef _WIN32
        // A link back to a folder already walked: never entered (over Linux
        // only, as the Windows build makes no links).
        std::filesystem::create_directory_symlink(box.host("D:\\Src\\Rules"), box.host("D:\\Src\\Loop"));
#endif
        box.makeFolder("D:\\Dst");
    }
    shiftwell::FolderWalkers& walkers() { return relocation->walkers(); }
};

TEST_F(FolderWalkers, DuplicateFolderTreeRecreatesVisibleFoldersOnly) {
    // The expected "Creating:" lines create Rules and Tools.exe.d before Rules\Deep, so each level
    // is created before the next deeper one. On Linux the Loop link is never followed.
    walkers().DuplicateFolderTree(6, "D:\\Src", "D:\\Dst");
    EXPECT_EQ(tree("D:\\Dst"), (Lines{"Rules\\", "Rules\\Deep\\", "Tools.exe.d\\"}));
    EXPECT_EQ(processingStarting("Creating: "),
              (Lines{"Creating: D:\\Dst\\Rules", "Creating: D:\\Dst\\Tools.exe.d",
                     "Creating: D:\\Dst\\Rules\\Deep"}));
}

TEST_F(FolderWalkers, CopyFolderFilesCopiesEveryVisibleFileButTheLog) {
    walkers().DuplicateFolderTree(6, "D:\\Src", "D:\\Dst");
    // Everything visible is copied except QuorvantaUpgrade.Log. Each verified source enters the
    // ledger, while the hidden Secret.txt is neither copied nor recorded.
    walkers().CopyFolderFiles(6, "D:\\Src", "D:\\Dst", false);
    EXPECT_EQ(tree("D:\\Dst"),
              (Lines{"Notes.txt", "Quorvanta.Exe", "Rules\\", "Rules\\A.sig", "Rules\\Deep\\",
                     "Rules\\Deep\\B.siz", "Tools.exe.d\\", "Tools.exe.d\\Inside.txt"}));
    EXPECT_EQ(box.readFile("D:\\Dst\\Rules\\Deep\\B.siz"), "size");
    EXPECT_EQ(processingStarting("Copying: ").front(),
              "Copying: D:\\Src\\Notes.txt to: D:\\Dst\\Notes.txt");
    EXPECT_TRUE(ledger.verified("D:\\Src\\Rules\\Deep\\B.siz"));
    EXPECT_FALSE(ledger.verified("D:\\Src\\Secret.txt"));
}

TEST_F(FolderWalkers, DataOnlyCopyLeavesProgramFilesAndFoldersNamedLikeThem) {
    walkers().DuplicateFolderTree(6, "D:\\Src", "D:\\Dst");
    // With the data-only flag set, Quorvanta.Exe and the content of Tools.exe.d are left out. The
    // folder itself is present only because DuplicateFolderTree made it.
    walkers().CopyFolderFiles(6, "D:\\Src", "D:\\Dst", true);
    EXPECT_EQ(tree("D:\\Dst"), (Lines{"Notes.txt", "Rules\\", "Rules\\A.sig", "Rules\\Deep\\",
                                      "Rules\\Deep\\B.siz", "Tools.exe.d\\"}));
}

// No DuplicateFolderTree runs here. The copy lands on the existing NOTES.TXT under that name
// instead of adding a second Notes.txt.
TEST_F(FolderWalkers, CopyReplacesAFileOfTheSameNameInAnyLetterCase) {
    box.writeFile("D:\\Dst\\NOTES.TXT", "older notes");
    walkers().CopyFolderFiles(6, "D:\\Src", "D:\\Dst", true);
    EXPECT_EQ(box.readFile("D:\\Dst\\NOTES.TXT"), "notes");
    const Lines after = tree("D:\\Dst");
    EXPECT_EQ(std::count(after.begin(), after.end(), "NOTES.TXT"), 1);
    EXPECT_EQ(std::count(after.begin(), after.end(), "Notes.txt"), 0);
}

// The read-only target keeps its old content and its source stays out of the ledger, while the
// walk goes on to the remaining files.
TEST_F(FolderWalkers, AReadOnlyTargetIsPassedOverAndItsSourceStaysOutOfTheLedger) {
    box.writeFile("D:\\Dst\\Notes.txt", "older notes");
    fs->setAttr("D:\\Dst\\Notes.txt", platform::attr::kReadOnly);
    walkers().DuplicateFolderTree(6, "D:\\Src", "D:\\Dst");
    walkers().CopyFolderFiles(6, "D:\\Src", "D:\\Dst", true);
    EXPECT_EQ(box.readFile("D:\\Dst\\Notes.txt"), "older notes");
    EXPECT_FALSE(ledger.verified("D:\\Src\\Notes.txt"));
    EXPECT_TRUE(ledger.verified("D:\\Src\\Rules\\A.sig"));
}

// A stop requested before the walk starts makes both walkers return without creating anything.
TEST_F(FolderWalkers, AStopRequestEndsBothWalkersAtOnce) {
    context->RequestStop();
    walkers().DuplicateFolderTree(6, "D:\\Src", "D:\\Dst");
    walkers().CopyFolderFiles(6, "D:\\Src", "D:\\Dst", false);
    EXPECT_EQ(tree("D:\\Dst"), Lines{});
}

// m_CancelAutoFl alone does not stop the walkers: the copy completes and is recorded.
TEST_F(FolderWalkers, CancelAutoNeverReachesTheWalkers) {
    context->m_CancelAutoFl = true;
    walkers().DuplicateFolderTree(6, "D:\\Src", "D:\\Dst");
    walkers().CopyFolderFiles(6, "D:\\Src", "D:\\Dst", false);
    EXPECT_TRUE(ledger.verified("D:\\Src\\Rules\\Deep\\B.siz"));
    EXPECT_EQ(box.readFile("D:\\Dst\\Rules\\Deep\\B.siz"), "size");
}

// A stop asked while the first copy is reported: that copy is finished
// (never cut), then dropped under its hidden name with the walk's others.
TEST_F(FolderWalkers, AStopBetweenTwoFilesDropsTheCopiesNotYetInPlace) {
    walkers().DuplicateFolderTree(6, "D:\\Src", "D:\\Dst");
    // onDoEvents runs while the walk reports progress, so the stop arrives right after the first
    // "Copying:" line is shown.
    view.onDoEvents = [this] {
        if (!processingStarting("Copying: ").empty()) context->RequestStop();
    };
    walkers().CopyFolderFiles(6, "D:\\Src", "D:\\Dst", false);
    EXPECT_EQ(processingStarting("Copying: ").size(), 1u);
    // Only the folders remain: the finished copy is never renamed into place, neither source is
    // recorded, and the source file is untouched.
    EXPECT_EQ(tree("D:\\Dst"), (Lines{"Rules\\", "Rules\\Deep\\", "Tools.exe.d\\"}));
    for (const char* source : {"D:\\Src\\Notes.txt", "D:\\Src\\Quorvanta.Exe"}) {
        EXPECT_FALSE(ledger.verified(source)) << source;
    }
    EXPECT_EQ(box.readFile("D:\\Src\\Notes.txt"), "notes");
}

struct GblCase {
    const char* name;
    Lines files;     // in D:\G before
    Lines readOnly;  // of those, read-only
    Lines left;      // D:\G afterwards
};

class DeleteGblFiles : public reltest::PhaseSandbox, public ::testing::WithParamInterface<GblCase> {};

TEST_P(DeleteGblFiles, DeletesGblFilesAndPartnersOfCapitalGblOnly) {
    const GblCase& c = GetParam();
    box.makeFolder("D:\\G");
    for (const std::string& f : c.files) box.writeFile("D:\\G\\" + f, f);
    // Read-only is set after every file is written, so the setup writes are not refused.
    for (const std::string& f : c.readOnly) fs->setAttr("D:\\G\\" + f, platform::attr::kReadOnly);
    relocation->walkers().DeleteGblFiles("D:\\G\\");
    EXPECT_EQ(tree("D:\\G"), c.left);
}

// Lower-case .gbl files are deleted but their .001 partners are kept. A read-only E.GBL stays,
// together with its partner, while F.GBL is still deleted and the walk ends. Subfolders are not
// entered.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteGblFiles,
    ::testing::Values(
        GblCase{"WithPartner", {"A.GBL", "A.001", "Keep.txt"}, {}, {"Keep.txt"}},
        GblCase{"OtherCapitalsHaveNoPartner", {"b.gbl", "b.001"}, {}, {"b.001"}},
        GblCase{"PartnerMissing", {"C.GBL"}, {}, {}},
        GblCase{"SubfolderUntouched", {"Sub\\D.GBL"}, {}, {"Sub\\", "Sub\\D.GBL"}},
        GblCase{"ReadOnlyDoesNotLoopForever", {"E.GBL", "E.001", "F.GBL"}, {"E.GBL"}, {"E.001", "E.GBL"}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
