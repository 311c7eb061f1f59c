// DeleteAtbLayout and DeleteEODFiles: the old layout file and the EOD files
// of the data locations that the index DataTables\Q_IDX1.BTR names.
#include "migration_test_support.h"
#include "common/btr_record_layout.h"
#include "platform/attributes.h"
#include "world/btr_record.h"

namespace migtest {
namespace {

// The index that DeleteEODFiles reads to find its data locations. When the file is absent, the
// routine writes no line and shows no box, as the last test checks.
const char kIndex[] = "D:\\Q\\DataTables\\Q_IDX1.BTR";
// DeleteEODFiles writes this line first once the index exists. Every expected processing list
// below begins with it, and a location without EOD files adds nothing after it.
const char kSearching[] = "Searching old EOD files...";

using DeleteAtbLayout = MigrationSandbox;

// A successful delete returns False so the run goes on. The same Deleted line goes to both the
// view's processing list and the upgrade log in D:\Q\.
TEST_F(DeleteAtbLayout, DeletesTheLayoutFileAndSaysSo) {
    box.writeFile("D:\\Q\\QuorAtbLayout.atb", "layout");
    EXPECT_FALSE(migration->DeleteAtbLayout());
    EXPECT_FALSE(box.exists("D:\\Q\\QuorAtbLayout.atb"));
    EXPECT_EQ(view.processing, Lines{"Deleted: D:\\Q\\QuorAtbLayout.atb"});
    EXPECT_EQ(installationLog(), Lines{"Deleted: D:\\Q\\QuorAtbLayout.atb"});
}

// An absent layout file is not an error: the routine returns False and writes no line to the list
// or the log.
TEST_F(DeleteAtbLayout, WithoutTheFileWritesNothing) {
    EXPECT_FALSE(migration->DeleteAtbLayout());
    EXPECT_TRUE(view.processing.empty());
    EXPECT_TRUE(installationLog().empty());
}

// A file that cannot be deleted: the routine's box with the run time's
// number, and True, which skips the rest of the installation.
TEST_F(DeleteAtbLayout, AReadOnlyLayoutFileGivesItsErrorNumber) {
    box.writeFile("D:\\Q\\QuorAtbLayout.atb", "layout");
    // The read-only attribute makes the sandbox file system refuse the delete. The number that
    // failure gives goes into a box, and the processing list stays empty.
    fs->setAttr("D:\\Q\\QuorAtbLayout.atb", platform::attr::kReadOnly);
    EXPECT_TRUE(migration->DeleteAtbLayout());
    EXPECT_TRUE(box.exists("D:\\Q\\QuorAtbLayout.atb"));
    EXPECT_EQ(view.boxes, Lines{"QuorvantaUpgrade: DeleteAtbLayout error: 75"});
    EXPECT_TRUE(view.processing.empty());
}

TEST_F(DeleteAtbLayout, WithoutADestinationEachRoutineShowsItsName) {
    // With m_InstPath empty, each routine shows a box with its own name yet still returns False,
    // so the run is not stopped.
    context->m_InstPath.clear();
    EXPECT_FALSE(migration->DeleteAtbLayout());
    EXPECT_FALSE(migration->DeleteEODFiles());
    EXPECT_EQ(view.boxes, (Lines{"QuorvantaUpgrade: DeleteAtbLayout error. No destination path...",
                                 "QuorvantaUpgrade: DeleteEODFiles error. No destination path..."}));
}

// Builds index records and EOD files under a location's Quorvanta_RA folder, and lists what
// remains there afterwards.
class DeleteEodFiles : public MigrationSandbox {
protected:
    // A record whose path field holds exactly `field` (then blanks).
    static std::string recordWithField(const std::string& field) {
        // Replacing exactly field.size() bytes from kPathOffset keeps the record's length. Only
        // that span of the path field changes; the rest stays as makeBtrRecord made it.
        std::string record = world::makeBtrRecord("", 1);
        record.replace(common::btr::kPathOffset, field.size(), field);
        return record;
    }
    // The location must end in a backslash. For example, "C:\Loc\" with count 2 writes
    // C:\Loc\Quorvanta_RA\Day1.EOD and Day2.EOD.
    void eodFiles(const std::string& location, int count) {
        for (int i = 1; i <= count; ++i) {
            box.writeFile(location + "Quorvanta_RA\\Day" + std::to_string(i) + ".EOD", "eod");
        }
    }
    // Names of every entry still in the location's Quorvanta_RA folder, in the order fs->dir
    // returns them.
    Lines left(const std::string& location) const {
        Lines names;
        for (const auto& entry : fs->dir(location + "Quorvanta_RA\\*.*")) names.push_back(entry.name);
        return names;
    }
};

TEST_F(DeleteEodFiles, ALocationNamedTwiceIsRemovedOnceAndNamedADuplicate) {
    eodFiles("C:\\Loc\\", 2);
    box.writeFile("C:\\Loc\\Quorvanta_RA\\Keep.txt", "not an EOD file");
    // Two records name the same location. The first removes its *.EOD files; the second gives a
    // Duplicate line instead of a second Removing line.
    box.writeFile(kIndex, world::makeBtrRecord("C:\\Loc\\", 1) + world::makeBtrRecord("C:\\Loc\\", 2));
    // A snapshot of the index, compared after the run to show it is unchanged byte for byte.
    const auto indexBytes = bytes(kIndex);

    EXPECT_FALSE(migration->DeleteEODFiles());

    const Lines expected = {kSearching, "Removing: C:\\Loc\\Quorvanta_RA\\*.EOD",
                            "Duplicate: C:\\Loc\\Quorvanta_RA\\*.EOD"};
    EXPECT_EQ(view.processing, expected);
    EXPECT_EQ(installationLog(), expected);
    EXPECT_EQ(left("C:\\Loc\\"), Lines{"Keep.txt"});
    EXPECT_EQ(bytes(kIndex), indexBytes) << "the index is only read";
}

// Records that name no location: blank, relative, or too short; a field
// ended by a zero byte names the same location as a blank-filled one.
TEST_F(DeleteEodFiles, OnlyFieldsBeginningWithADriveNameALocation) {
    eodFiles("C:\\Loc\\", 1);
    eodFiles("D:\\Other\\", 1);
    box.writeFile("C:\\Upgrade\\Loc\\Quorvanta_RA\\Rel.EOD", "relative to the current folder");
    box.writeFile(kIndex, recordWithField("") + recordWithField("Loc\\") + recordWithField("C") +
                              recordWithField(std::string("C:\\Loc\\") + '\0' + "D:\\Other\\") +
                              world::makeBtrRecord("C:\\Loc\\", 3));

    EXPECT_FALSE(migration->DeleteEODFiles());

    EXPECT_EQ(view.processing, (Lines{kSearching, "Removing: C:\\Loc\\Quorvanta_RA\\*.EOD",
                                      "Duplicate: C:\\Loc\\Quorvanta_RA\\*.EOD"}));
    EXPECT_TRUE(left("C:\\Loc\\").empty());
    EXPECT_EQ(left("D:\\Other\\"), Lines{"Day1.EOD"});
    EXPECT_TRUE(box.exists("C:\\Upgrade\\Loc\\Quorvanta_RA\\Rel.EOD"));
}

TEST_F(DeleteEodFiles, AnIndexOf700BytesHoldsTwoRecords) {
    eodFiles("C:\\One\\", 1);
    eodFiles("D:\\Two\\", 1);
    eodFiles("C:\\Tail\\", 1);
    const std::string tail = "C:\\Tail\\          ";  // 18 bytes: no third record
    ASSERT_EQ(tail.size(), 18u);
    box.writeFile(kIndex, world::makeBtrRecord("C:\\One\\", 1) + world::makeBtrRecord("D:\\Two\\", 2) + tail);

    EXPECT_FALSE(migration->DeleteEODFiles());

    EXPECT_EQ(view.processing, (Lines{kSearching, "Removing: C:\\One\\Quorvanta_RA\\*.EOD",
                                      "Removing: D:\\Two\\Quorvanta_RA\\*.EOD"}));
    EXPECT_EQ(left("C:\\Tail\\"), Lines{"Day1.EOD"});
}

// The index holds code page 1252; the file system speaks UTF-8.
TEST_F(DeleteEodFiles, ALocationOutsideAsciiIsFound) {
    eodFiles("C:\\Café\\", 1);
    // The single byte \xE9 in the index must match the UTF-8 é of the folder written above. The
    // Removing line shows the converted name.
    box.writeFile(kIndex, recordWithField("C:\\Caf\xE9\\"));

    EXPECT_FALSE(migration->DeleteEODFiles());

    EXPECT_EQ(view.processing, (Lines{kSearching, "Removing: C:\\Café\\Quorvanta_RA\\*.EOD"}));
    EXPECT_TRUE(left("C:\\Café\\").empty());
}

TEST_F(DeleteEodFiles, ALocationWithoutEodFilesGivesNoLine) {
    // The folder exists but holds no EOD file, so no Removing line follows kSearching.
    box.makeFolder("C:\\Empty\\Quorvanta_RA");
    box.writeFile(kIndex, world::makeBtrRecord("C:\\Empty\\", 1));
    EXPECT_FALSE(migration->DeleteEODFiles());
    EXPECT_EQ(view.processing, Lines{kSearching});
}

// A delete that fails stops the routine with its box naming the location;
// the locations after it keep their files, and the run goes on.
TEST_F(DeleteEodFiles, ADeleteThatFailsNamesTheLocationAndStops) {
    eodFiles("C:\\Locked\\", 1);
    // Marking the file read-only makes its delete fail, which gives the number shown in the box.
    fs->setAttr("C:\\Locked\\Quorvanta_RA\\Day1.EOD", platform::attr::kReadOnly);
    eodFiles("D:\\After\\", 1);
    box.writeFile(kIndex, world::makeBtrRecord("C:\\Locked\\", 1) + world::makeBtrRecord("D:\\After\\", 2));

    // The result is still False: a failed EOD delete does not stop the run, unlike the failed
    // layout delete, which returns True.
    EXPECT_FALSE(migration->DeleteEODFiles());

    EXPECT_EQ(view.processing, (Lines{kSearching, "Removing: C:\\Locked\\Quorvanta_RA\\*.EOD",
                                      "Removing: D:\\After\\Quorvanta_RA\\*.EOD"}));
    // The box joins the routine's name, the number, two spaces and the pattern whose delete
    // failed.
    EXPECT_EQ(view.boxes,
              Lines{"QuorvantaUpgrade: DeleteEODFilesErr: 75  C:\\Locked\\Quorvanta_RA\\*.EOD"});
    EXPECT_EQ(left("C:\\Locked\\"), Lines{"Day1.EOD"});
    EXPECT_EQ(left("D:\\After\\"), Lines{"Day1.EOD"});
}

TEST_F(DeleteEodFiles, WithoutAnIndexNothingIsSaid) {
    // With no index there is no kSearching line and no box, and the result is False.
    EXPECT_FALSE(migration->DeleteEODFiles());
    EXPECT_TRUE(view.processing.empty());
    EXPECT_TRUE(view.boxes.empty());
}

}  // namespace
}  // namespace migtest
