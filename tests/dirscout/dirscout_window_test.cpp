#include "dirscout_window.h"

#include <QFontMetricsF>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <cmath>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "common/qt/list_box_widget.h"
#include "common/qt/testing/window_testing.h"
#include "platform/environment.h"
#include "world/sandbox.h"

namespace dirscout {
namespace {

using common::qt::testing::listLines;
using Lines = std::vector<std::string>;

const char* const kDocuments = "C:\\Users\\Operator\\Documents";

// Dirscout started from a folder of drive C: of a sandbox, with the documents
// folder given in the shiftwell.ini beside it.
class DirscoutWindowTest : public ::testing::Test {
protected:
    world::Sandbox sandbox = world::Sandbox::create("dirscout", {'C'});
    std::optional<platform::Environment> env;
    std::unique_ptr<frmMain> window;

    void startIn(const std::string& programFolder, const std::string& documents = kDocuments) {
        const std::string ini = programFolder.back() == '\\' ? programFolder + "shiftwell.ini"
                                                              : programFolder + "\\shiftwell.ini";
        sandbox.writeFile(ini, "[paths]\ndocuments=" + documents + "\n");
        env = platform::makeEnvironment(sandbox.options(), sandbox.host(programFolder));
        window = std::make_unique<frmMain>(*env);
        window->show();
    }

    QPushButton* button(const char* name) const {
        return window->findChild<QPushButton*>(QString::fromUtf8(name));
    }
    common::qt::ListBoxWidget* list() const {
        return window->findChild<common::qt::ListBoxWidget*>("lstBox");
    }
    Lines linesAfterClick() {
        button("cmdGetDirscout")->click();
        return listLines(*list());
    }
};

TEST_F(DirscoutWindowTest, ReportsTheProgramFolderAndTheDefaultDataFolder) {
    startIn("C:\\Program Files\\Quorvanta-3");
    const Lines expected = {"Installed/Default Path is : C:\\Program Files\\Quorvanta-3\\",
                            "Default File Path is : C:\\Users\\Operator\\Documents\\Quorvanta-3"};
    EXPECT_EQ(linesAfterClick(), expected);
    EXPECT_EQ(list()->currentRow(), 1);
}

TEST_F(DirscoutWindowTest, PressingTwiceShowsTheTwoLinesOnce) {
    startIn("C:\\Program Files\\Quorvanta-3");
    const Lines first = linesAfterClick();
    EXPECT_EQ(linesAfterClick(), first);
    EXPECT_EQ(first.size(), 2U);
}

TEST_F(DirscoutWindowTest, AtADriveRootTheNameIsEmpty) {
    startIn("C:\\");
    const Lines expected = {"Installed/Default Path is : C:\\\\",
                            "Default File Path is : C:\\Users\\Operator\\Documents\\"};
    EXPECT_EQ(linesAfterClick(), expected);
}

TEST_F(DirscoutWindowTest, AFailedDocumentsLookupLeavesTheBackslashAndTheName) {
    startIn("C:\\Program Files\\Quorvanta-3", "");
    EXPECT_EQ(linesAfterClick().at(1), "Default File Path is : \\Quorvanta-3");
}

TEST_F(DirscoutWindowTest, LoadingMakesTheProgramFolderCurrent) {
    sandbox.makeFolder("C:\\Elsewhere");
    sandbox.writeFile("C:\\Program Files\\Quorvanta-3\\shiftwell.ini", "");
    env = platform::makeEnvironment(sandbox.options(),
                                    sandbox.host("C:\\Program Files\\Quorvanta-3"));
    env->fs->setCurrentDirectory("C:\\Elsewhere");
    frmMain loaded(*env);
    EXPECT_EQ(env->fs->curDir(), "C:\\Program Files\\Quorvanta-3");
}

TEST_F(DirscoutWindowTest, GetExeNameTakesTheLastComponent) {
    startIn("C:\\Program Files\\Quorvanta-3");
    EXPECT_EQ(window->GetExeName("D:\\Trading\\Stocks\\   "), "Stocks");
    EXPECT_EQ(window->GetExeName(""), "Quorvanta-3");  // the program's folder
    EXPECT_EQ(window->GetExeName("C:\\"), "");
}

TEST_F(DirscoutWindowTest, ScrollsAsFarAsTheWidestLinePlus60Pixels) {
    const std::string deep = "C:\\Program Files\\" + std::string(60, 'Q');
    startIn(deep);
    const Lines lines = linesAfterClick();
    const QFontMetricsF metrics(list()->font());
    const int widest = static_cast<int>(
        std::lround(metrics.horizontalAdvance(QString::fromStdString(lines.at(1))) + 60));
    EXPECT_EQ(list()->horizontalExtent(), widest);
    EXPECT_EQ(list()->horizontalScrollBar()->maximum(), widest - list()->viewport()->width());
}

TEST_F(DirscoutWindowTest, KeepsItsDesignAndTheListFollowsTheWidth) {
    startIn("C:\\Program Files\\Quorvanta-3");
    EXPECT_EQ(window->windowTitle().toStdString(), "Quorvanta Paths");
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window->size(), QSize(408, 220));  // 6120 x 3300 twips
    EXPECT_EQ(list()->geometry(), QRect(0, 0, 408, 160));
    EXPECT_EQ(button("cmdGetDirscout")->geometry(), QRect(72, 176, 121, 33));
    EXPECT_EQ(button("cmdExit")->geometry(), QRect(208, 176, 121, 33));
    EXPECT_EQ(button("cmdGetDirscout")->text().toStdString(), "Get Quorvanta Paths");
    EXPECT_EQ(button("cmdExit")->text().toStdString(), "Exit");

    window->resize(600, 300);
    EXPECT_EQ(list()->geometry(), QRect(0, 0, 600, 160));
}

TEST_F(DirscoutWindowTest, NoCaptionIsCut) {
    startIn("C:\\Program Files\\Quorvanta-3");
    linesAfterClick();
    EXPECT_EQ(common::qt::testing::cutCaptions(*window), std::vector<std::string>{});
}

TEST_F(DirscoutWindowTest, ExitClosesTheWindow) {
    startIn("C:\\Program Files\\Quorvanta-3");
    button("cmdExit")->click();
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace dirscout
