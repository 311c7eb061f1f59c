#include "tallyscript_window.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "common/qt/form_geometry.h"

#include "common/qt/testing/window_testing.h"
#include "platform/environment.h"
#include "world/sandbox.h"

namespace tallyscript {
namespace {

using common::qt::testing::listLines;
using common::qt::testing::RecordingMessageBox;
using Lines = std::vector<std::string>;

const char* const kDocuments = "C:\\Users\\Owner\\Documents";
const char* const kData = "C:\\Users\\Owner\\Documents\\Data";

const Lines kCreatedLines = {
    "C:\\Users\\Owner\\Documents\\Data\\Accruon.exe",
    "C:\\Users\\Owner\\Documents\\Data\\Rates\\Mm0.txt",
    "C:\\Users\\Owner\\Documents\\Data\\selects-csi\\90TB.txt",
    "Line 1: C:\\Users\\Owner\\Documents\\Data\\Accruon.exe"
    " C:\\Users\\Owner\\Documents\\Data\\Rates\\Mm0.txt"
    " C:\\Users\\Owner\\Documents\\Data\\selects-csi\\90TB.txt",
    "Line 2: Rem pause",
    "C:\\Users\\Owner\\Documents\\Data\\Accruon.Bat was created successfully.",
};

const char* const kBatchContent =
    "C:\\Users\\Owner\\Documents\\Data\\Accruon.exe"
    " C:\\Users\\Owner\\Documents\\Data\\Rates\\Mm0.txt"
    " C:\\Users\\Owner\\Documents\\Data\\selects-csi\\90TB.txt\r\n"
    "Rem pause\r\n";

// The program started from a folder of drive C: of a sandbox, with the
// documents folder given in the shiftwell.ini beside it.
class TallyscriptWindowTest : public ::testing::Test {
protected:
    world::Sandbox sandbox = world::Sandbox::create("tallyscript", {'C'});
    RecordingMessageBox messages;
    std::optional<platform::Environment> env;
    std::unique_ptr<frmMain> window;

    void startIn(const std::string& programFolder, const std::string& documents = kDocuments) {
        sandbox.writeFile(programFolder + "\\shiftwell.ini", "[paths]\ndocuments=" + documents + "\n");
        env = platform::makeEnvironment(sandbox.options(), sandbox.host(programFolder));
        window = std::make_unique<frmMain>(*env, messages);
    }

    QPushButton* button(const char* name) const {
        return window->findChild<QPushButton*>(QString::fromUtf8(name));
    }
    Lines lines() const { return listLines(*window->findChild<QListWidget*>("lstBox")); }
    void clickCreate() { button("cmdCreate")->click(); }
    bool buttonsEnabled() const {
        return button("cmdCreate")->isEnabled() && button("cmdExit")->isEnabled();
    }
};

TEST_F(TallyscriptWindowTest, OpensInTheDataFolderWithItsInstruction) {
    startIn(kData);
    ASSERT_TRUE(window->open());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle().toStdString(), "Create Yield to Price Batch File");
    EXPECT_EQ(window->findChild<QLabel*>("Label1")->text().toStdString(),
              "This program creates a batch file (i.e. Accruon.Bat) for your computer."
              " This is needed to provide the appropriate paths to the program Accruon.Exe."
              " This program needs to be run from the same folder that the Accruon.Exe is "
              "located.");
    EXPECT_EQ(window->focusWidget(), button("cmdCreate"));
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(TallyscriptWindowTest, KeepsItsDesignedPlacesAtAFixedSize) {
    startIn(kData);
    ASSERT_TRUE(window->open());
    // The design, drawn at the scale its captions need (1: 15 twips a pixel).
    const double scale = window->scale();
    const auto px = [scale](int twips) { return common::qt::twipsToPixels(twips, scale); };
    EXPECT_EQ(window->size(), QSize(px(6120), px(3300)));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    // The label takes the window's inner width; the rest stand where designed.
    EXPECT_EQ(window->findChild<QLabel*>("Label1")->geometry(), QRect(0, 0, px(6120), px(765)));
    EXPECT_EQ(window->findChild<QListWidget*>("lstBox")->geometry(), QRect(0, px(840), px(6135), px(1620)));
    EXPECT_EQ(button("cmdCreate")->geometry(), QRect(px(1080), px(2640), px(1815), px(495)));
    EXPECT_EQ(button("cmdExit")->geometry(), QRect(px(3120), px(2640), px(1815), px(495)));
    EXPECT_EQ(button("cmdCreate")->text().toStdString(), "Create New Batch File");
    EXPECT_EQ(button("cmdExit")->text().toStdString(), "Exit");
}

struct WrongFolder {
    const char* name;
    const char* programFolder;
    const char* documents;
};

class TallyscriptWrongFolderTest : public TallyscriptWindowTest,
                                   public ::testing::WithParamInterface<WrongFolder> {};

TEST_P(TallyscriptWrongFolderTest, SaysSoAndClosesAfterTheMessage) {
    startIn(GetParam().programFolder, GetParam().documents);
    bool visibleWhileShown = false;
    Lines linesWhileShown;
    messages.whileShown = [&] {
        visibleWhileShown = window->isVisible();
        linesWhileShown = lines();
    };

    EXPECT_FALSE(window->open());

    const Lines expected = {"You are not in the correct folder.",
                            "You must exit and move to correct folder and restart this program."};
    EXPECT_EQ(lines(), expected);
    ASSERT_EQ(messages.shown.size(), 1U);
    EXPECT_EQ(messages.shown[0].title, "Tallyscript");
    EXPECT_EQ(messages.shown[0].text,
              "You are not in the correct folder.\r\n"
              "You must exit and move to correct folder and restart this program.\r\n"
              "You are in the folder : " +
                  std::string(GetParam().programFolder));
    EXPECT_TRUE(visibleWhileShown);
    EXPECT_EQ(linesWhileShown, expected);
    EXPECT_FALSE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Folders, TallyscriptWrongFolderTest,
    ::testing::Values(WrongFolder{"Temp", "C:\\Temp", kDocuments},
                      WrongFolder{"DocumentsFolder", "C:\\Users\\Owner\\Documents", kDocuments},
                      // No documents folder: the Data folder is "\Data", which no
                      // program folder begins with.
                      WrongFolder{"NoDocumentsFolder", kData, ""}),
    [](const ::testing::TestParamInfo<WrongFolder>& folder) { return folder.param.name; });

TEST_F(TallyscriptWindowTest, AcceptsTheDataFolderInOtherLetterCaseAndWritesIntoIt) {
    startIn("C:\\USERS\\OWNER\\DOCUMENTS\\DATA");
    ASSERT_TRUE(window->open());
    clickCreate();
    EXPECT_EQ(lines(), kCreatedLines);
    EXPECT_EQ(sandbox.readFile("C:\\USERS\\OWNER\\DOCUMENTS\\DATA\\Accruon.Bat"), kBatchContent);
}

TEST_F(TallyscriptWindowTest, AcceptsAFolderBelowTheDataFolder) {
    startIn("C:\\Users\\Owner\\Documents\\Data\\Tools");
    EXPECT_TRUE(window->open());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(TallyscriptWindowTest, CreateListsThePathsAndWritesTheBatchFile) {
    startIn(kData);
    ASSERT_TRUE(window->open());
    clickCreate();
    EXPECT_EQ(lines(), kCreatedLines);
    EXPECT_EQ(sandbox.readFile("C:\\Users\\Owner\\Documents\\Data\\Accruon.Bat"), kBatchContent);
    EXPECT_TRUE(buttonsEnabled());
    EXPECT_TRUE(messages.shown.empty());
    auto* list = window->findChild<QListWidget*>("lstBox");
    EXPECT_EQ(list->currentRow(), list->count() - 1);
}

TEST_F(TallyscriptWindowTest, CreatingTwiceWritesTheSameFileAndListsBothRounds) {
    startIn(kData);
    ASSERT_TRUE(window->open());
    clickCreate();
    clickCreate();
    Lines twice = kCreatedLines;
    twice.insert(twice.end(), kCreatedLines.begin(), kCreatedLines.end());
    EXPECT_EQ(lines(), twice);
    EXPECT_EQ(sandbox.readFile("C:\\Users\\Owner\\Documents\\Data\\Accruon.Bat"), kBatchContent);
}

struct WriteFailure {
    const char* name;
    std::function<void(const world::Sandbox&)> arrange;
    int errorNumber;
};

class TallyscriptWriteFailureTest : public TallyscriptWindowTest,
                                    public ::testing::WithParamInterface<WriteFailure> {};

// Started from a folder whose name merely continues "Data", so the check
// passes; the failure comes when the batch file is written.
TEST_P(TallyscriptWriteFailureTest, ReportsTheErrorNumberAndEnablesTheButtonsAgain) {
    startIn("C:\\Users\\Owner\\Documents\\Data2");
    ASSERT_TRUE(window->open());
    GetParam().arrange(sandbox);
    bool enabledWhileShown = true;
    messages.whileShown = [&] { enabledWhileShown = buttonsEnabled(); };

    clickCreate();

    const std::string number = std::to_string(GetParam().errorNumber);
    Lines expected(kCreatedLines.begin(), kCreatedLines.end() - 1);
    expected.push_back("An error has occured");
    expected.push_back("Error: " + number);
    EXPECT_EQ(lines(), expected);
    ASSERT_EQ(messages.shown.size(), 1U);
    EXPECT_EQ(messages.shown[0].title, "Tallyscript");
    EXPECT_EQ(messages.shown[0].text, "Error: " + number + " has occured.");
    EXPECT_FALSE(enabledWhileShown);
    EXPECT_TRUE(buttonsEnabled());
    EXPECT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, TallyscriptWriteFailureTest,
    ::testing::Values(
        WriteFailure{"DataFolderMissing", [](const world::Sandbox&) {}, 76},
        WriteFailure{"FolderInPlaceOfTheFile",
                     [](const world::Sandbox& s) {
                         s.makeFolder("C:\\Users\\Owner\\Documents\\Data\\Accruon.Bat");
                     },
                     75},
        WriteFailure{"ReadOnlyBatchFile",
                     [](const world::Sandbox& s) {
                         s.writeFile("C:\\Users\\Owner\\Documents\\Data\\Accruon.Bat", "kept\r\n");
                         s.fileSystem()->setAttr("C:\\Users\\Owner\\Documents\\Data\\Accruon.Bat",
                                                 platform::attr::kReadOnly);
                     },
                     75},
        WriteFailure{"DiskFull",
                     [](const world::Sandbox& s) {
                         s.makeFolder("C:\\Users\\Owner\\Documents\\Data");
                         std::filesystem::create_symlink(
                             "/dev/full", s.host("C:\\Users\\Owner\\Documents\\Data\\Accruon.Bat"));
                     },
                     61}),
    [](const ::testing::TestParamInfo<WriteFailure>& failure) { return failure.param.name; });

TEST_F(TallyscriptWindowTest, NoCaptionIsCut) {
    startIn(kData);
    ASSERT_TRUE(window->open());
    EXPECT_EQ(common::qt::testing::cutCaptions(*window), std::vector<std::string>{});
}

TEST_F(TallyscriptWindowTest, ExitClosesTheWindow) {
    startIn(kData);
    ASSERT_TRUE(window->open());
    button("cmdExit")->click();
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace tallyscript
