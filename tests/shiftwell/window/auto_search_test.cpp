// The auto search: which folders it lists and in what order, what it never
// enters, its cancel button, its three states and what it reports.
#include <filesystem>

#include "window_core_fixture.h"

namespace discoverytest {
namespace {

using shiftwell::AutoFindLook;
using shiftwell::Control;
using shiftwell::ControlState;
using Lines = std::vector<std::string>;

// Each test loads the window and then enables the choosing controls, as Begin Upgrade does once it
// has found the program file.
class AutoSearch : public WindowCoreTest {
protected:
    AutoSearch() {
        load();
        // Begin Upgrade has found the program file: the choosing controls are on.
        window->EnableControls();
    }
};

// An installation needs files named Quorvanta.Exe and Quorvanta.MDB plus an entry named
// DataTables, in any case. A DataTables file counts, but a folder carrying the program's name does
// not.
TEST_F(AutoSearch, ListsEveryFolderWithAllThreeMarkersParentsFirst) {
    install("D:\\Trading\\Stocks");
    install("D:\\Trading\\Stocks\\Archive\\Old");  // nested in another installation
    install("D:\\Alpha");
    box.writeFile("D:\\NoTables\\Quorvanta.Exe", "MZ");  // no DataTables: not an installation
    box.writeFile("D:\\NoTables\\Quorvanta.MDB", "db");
    box.writeFile("D:\\TablesFile\\quorvanta.exe", "MZ");  // DataTables as a file, other case
    box.writeFile("D:\\TablesFile\\QUORVANTA.mdb", "db");
    box.writeFile("D:\\TablesFile\\DataTables", "not a folder");
    box.makeFolder("D:\\ExeFolder\\Quorvanta.Exe");  // the program name on a folder
    box.writeFile("D:\\ExeFolder\\Quorvanta.MDB", "db");
    box.makeFolder("D:\\ExeFolder\\DataTables");

    searchDrive('D');

    // The list is in name order with each parent before the folders nested in it, and the drive
    // letter is lower case.
    EXPECT_EQ(autoPaths(), (Lines{"d:\\Alpha", "d:\\TablesFile", "d:\\Trading\\Stocks",
                                  "d:\\Trading\\Stocks\\Archive\\Old"}));
    // The last item added, index 3, becomes the current one, which lblCurrentlySelected then
    // shows.
    EXPECT_EQ(main->lstAutoPaths.currentIndex(), 3);
    EXPECT_EQ(view.processing, (Lines{"Starting Auto Find Installation...",
                                      "Begin searching Paths/Subdirectories...",
                                      "Finish searching Paths/Subdirectories..."}));
    EXPECT_EQ(main->lblStatus(), "Finish searching Paths/Subdirectories...");
    EXPECT_EQ(main->lblAutoFind(), "Click all checkboxes you want to upgrade.");
    // The window's look changes twice, from Searching to Done.
    EXPECT_EQ(windowView.looks, (std::vector<AutoFindLook>{AutoFindLook::Searching, AutoFindLook::Done}));
    // Nothing ticked yet: the list click leaves Continue off.
    EXPECT_FALSE(main->continueInstallEnabled());
    EXPECT_EQ(main->lblCurrentlySelected(), "d:\\Trading\\Stocks\\Archive\\Old");
}

// A hidden or system attribute on a folder keeps the search out of everything below it.
TEST_F(AutoSearch, NeverEntersHiddenSystemOrLinkedFolders) {
    install("D:\\Shown\\Inst");
    install("D:\\Sys\\Inst");
    box.setSystem("D:\\Sys");
    install("D:\\Attr\\Inst");
    box.setHidden("D:\\Attr");
#ifndef _WIN32
    // Over Linux a name starting with a dot is hidden too, and links are
    // made (the Windows build makes none).
    install("D:\\.hidden\\Inst");
    // Following the first link would list Shown\Inst twice. The second link points back at the
    // drive root and would make the walk endless.
    std::filesystem::create_directory_symlink(box.host("D:\\Shown"), box.host("D:\\Link"));
    std::filesystem::create_directory_symlink(box.host("D:\\"), box.host("D:\\Shown\\Loop"));
#endif

    searchDrive('D');

    EXPECT_EQ(autoPaths(), (Lines{"d:\\Shown\\Inst"}));
}

TEST_F(AutoSearch, ReportsEachFolderItLooksIntoWhileSearching) {
    install("D:\\A\\B");
    Lines seen;
    // The handler runs on each DoEvents during the walk and records the label only when it
    // changes.
    view.onDoEvents = [&] {
        if (seen.empty() || seen.back() != main->lblAutoFind()) seen.push_back(main->lblAutoFind());
    };
    searchDrive('D');
    // The label is empty before the first folder. The walk also enters DataTables inside an
    // installation.
    EXPECT_EQ(seen, (Lines{"", "Searching Path: d:\\A", "Searching Path: d:\\A\\B",
                           "Searching Path: d:\\A\\B\\DataTables"}));
}

TEST_F(AutoSearch, StatesOfReadySearchingAndDone) {
    install("D:\\Inst");
    // A ControlState holds visibility first and enabled second, as the .visible and .enabled
    // checks show.
    const auto shown = [&](Control c) { return window->state(c); };
    EXPECT_EQ(shown(Control::cmdStartAuto), (ControlState{true, true}));
    EXPECT_FALSE(shown(Control::cmdCancelAuto).visible);

    std::vector<ControlState> during;
    view.onDoEvents = [&] {
        // Only the first DoEvents call is captured, which comes while the search runs.
        if (!during.empty()) return;
        during = {shown(Control::cmdStartAuto), shown(Control::cmdCancelAuto),
                  shown(Control::optAuto), shown(Control::optManual)};
        EXPECT_TRUE(view.pointerBusy);
    };
    searchDrive('D');

    // While the search runs, Start is hidden, Cancel is shown and enabled, and both mode options
    // are shown but disabled.
    EXPECT_EQ(during, (std::vector<ControlState>{{false, true}, {true, true}, {true, false}, {true, false}}));
    EXPECT_EQ(windowView.focused.back(), Control::cmdCancelAuto);
    // When done, Start is visible but disabled until the drive or mode changes.
    EXPECT_EQ(shown(Control::cmdStartAuto), (ControlState{true, false}));
    EXPECT_FALSE(shown(Control::cmdCancelAuto).visible);
    EXPECT_TRUE(shown(Control::optAuto).enabled);
    EXPECT_TRUE(shown(Control::optManual).enabled);
    EXPECT_FALSE(view.pointerBusy);

    // done -> ready: a new drive in auto mode empties the list.
    window->Drive1_Change('C');
    EXPECT_EQ(shown(Control::cmdStartAuto), (ControlState{true, true}));
    EXPECT_TRUE(autoPaths().empty());
    EXPECT_EQ(main->lblAutoFind(), "");
}

TEST_F(AutoSearch, CancelKeepsWhatWasFoundAndStopsTheWalk) {
    install("D:\\A1");
    install("D:\\A2");
    install("D:\\A3");
    view.onDoEvents = [&] {
        // The cancel lands mid-walk, right after the first find, because the walk calls DoEvents.
        if (main->lstAutoPaths.count() == 1) window->cmdCancelAuto_Click();
    };
    searchDrive('D');

    EXPECT_EQ(autoPaths(), (Lines{"d:\\A1"}));
    EXPECT_EQ(main->lblAutoFind(), "Auto Find Cancelled...");
    EXPECT_EQ(main->lblStatus(), "Auto Find Cancelled...");
    EXPECT_EQ(view.processing.back(), "Auto Find Cancelled...");
    // The cancel flag is cleared again, so the next search is not cancelled at its start.
    EXPECT_FALSE(main->m_CancelAutoFl);
    EXPECT_EQ(window->state(Control::cmdStartAuto), (ControlState{true, false}));
    // Auto mode chosen again makes it ready.
    window->optAuto_Click();
    EXPECT_EQ(window->state(Control::cmdStartAuto), (ControlState{true, true}));
    EXPECT_EQ(autoPaths(), (Lines{"d:\\A1"}));
}

TEST_F(AutoSearch, StartClearsTheGblFlagAndAnEarlierList) {
    install("D:\\Inst");
    // A set GBL flag and a stale item show that starting a search resets both.
    main->m_GblFoundFl = true;
    main->AddAutoPathItem("d:\\Earlier");
    searchDrive('D');
    EXPECT_FALSE(main->m_GblFoundFl);
    EXPECT_EQ(autoPaths(), (Lines{"d:\\Inst"}));
}

TEST_F(AutoSearch, WithoutAChosenDriveSearchesTheCurrentFoldersDrive) {
    install("C:\\Old\\Inst");
    // With no drive chosen, the search uses the current folder's drive, and the found path keeps
    // its upper-case C:.
    window->Drive1_Change(std::nullopt);
    window->cmdStartAuto_Click();
    EXPECT_EQ(autoPaths(), (Lines{"C:\\Old\\Inst"}));
}

TEST_F(AutoSearch, ADriveThatCannotBeReadFindsNothingAndEndsDone) {
    install("D:\\Inst");
    window->Drive1_Change('D');
    // The folder is removed after D: is chosen, so the drive list still offers a drive that cannot
    // be read.
    std::filesystem::remove_all(box.driveFolder('D'));
    window->cmdStartAuto_Click();  // the drive list still names D:
    EXPECT_TRUE(autoPaths().empty());
    // An unreadable drive ends in the Done state just as a finished search does.
    EXPECT_EQ(main->lblAutoFind(), "Click all checkboxes you want to upgrade.");
    EXPECT_EQ(window->state(Control::cmdStartAuto), (ControlState{true, false}));
}

}  // namespace
}  // namespace discoverytest
