// The window's controls, layout on resize, minimise and restore, manual mode
// through the folder list, cancelling a search, and the two run dialogs.
#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTimer>

#include "common/qt/form_geometry.h"
#include "folder_list_widget.h"
#include "frm_info.h"
#include "frm_warning.h"
#include "shiftwell/download/frm_msg.h"
#include "window_fixture.h"

namespace uitest {
namespace {

using common::qt::twipsToPixels;
using shiftwell::Control;
using Lines = std::vector<std::string>;

// A place in twips drawn at the window's scale.
QRect pixels(const shiftwell::TwipsRect& r, double scale) {
    return QRect(twipsToPixels(r.left, scale), twipsToPixels(r.top, scale),
                 twipsToPixels(r.width, scale), twipsToPixels(r.height, scale));
}

class Window : public WindowTest {
protected:
    Window() {
        open();
        beginUpgrade();  // the choosing controls on
    }
    shiftwell::TwipsRect place(Control c) const { return window->places()[static_cast<std::size_t>(c)]; }
    QRect pixelsOf(Control c) const { return pixels(place(c), window->scale()); }
    int twips(int pixels) const { return common::qt::pixelsToTwips(pixels, window->scale()); }
};

TEST_F(Window, ControlsBearTheirCaptionsAndLooks) {
    const struct {
        Control control;
        const char* caption;
        const char* look;  // part of the style
    } cases[] = {
        {Control::Label4, "Processes, Errors and Status ...", "rgb(255, 128, 128); color: white; font-weight: bold"},
        {Control::lblInstructions, nullptr, "rgb(255, 255, 192); color: black; font-weight: bold"},
        {Control::Label3, "Double Click To Select Path", "rgb(128, 255, 128)"},
        {Control::Label2, "Check Path(s) you want to upgrade.", "rgb(128, 255, 128)"},
        {Control::lblAutoCheckPaths, "Check Path(s) you want to upgrade.", "rgb(128, 255, 128)"},
        {Control::Label1, "Current Destination Path(s) Selected :", ""},
        {Control::lblCurrentlySelected, nullptr, "rgb(255, 255, 255); color: black; font-weight: bold"},
    };
    for (const auto& c : cases) {
        const auto* label = static_cast<QLabel*>(widget(c.control));
        if (c.caption != nullptr) {
            EXPECT_EQ(label->text().toStdString(), c.caption);
        }
        EXPECT_NE(label->styleSheet().toStdString().find(c.look), std::string::npos)
            << label->objectName().toStdString() << ": " << label->styleSheet().toStdString();
    }
    const struct {
        Control control;
        const char* caption;
    } buttons[] = {
        {Control::cmdUpdate, "Begin Upgrade"},
        {Control::cmdExit, "Exit"},
        {Control::cmdStartAuto, "Start Auto Find Path"},
        {Control::cmdCancelAuto, "Cancel Auto"},
        {Control::cmdContinueInstall, "Continue Installations using Selected Path(s)"},
    };
    for (const auto& b : buttons) {
        EXPECT_EQ(static_cast<QPushButton*>(widget(b.control))->text().toStdString(), b.caption);
    }
    EXPECT_TRUE(widget(Control::cmdContinueInstall)->font().bold());
    EXPECT_TRUE(static_cast<QRadioButton*>(widget(Control::optAuto))->isChecked());
    EXPECT_EQ(text(Control::lblInstructions).substr(0, 40), "Once this process starts you will need t");
}

TEST_F(Window, FirstLayoutPutsContinueLevelWithBeginUpgradeFromTheLeft) {
    EXPECT_EQ(place(Control::cmdContinueInstall), (shiftwell::TwipsRect{100, 5700, 6515, 375}));
    EXPECT_EQ(place(Control::cmdUpdate), (shiftwell::TwipsRect{6720, 5700, 3375, 375}));
    EXPECT_EQ(widget(Control::cmdContinueInstall)->geometry(), pixelsOf(Control::cmdContinueInstall));
    EXPECT_EQ(widget(Control::cmdUpdate)->geometry(), pixelsOf(Control::cmdUpdate));
    EXPECT_EQ(widget(Control::lblStatus)->geometry().bottom(), window->height() - 1);
}

TEST_F(Window, ResizeMovesTheStatusLineAndKeepsTheAutoListsHeight) {
    window->resize(900, 640);
    QApplication::processEvents();
    const int outer = twips(window->frameGeometry().width());
    EXPECT_EQ(place(Control::lblStatus), (shiftwell::TwipsRect{0, twips(640) - 255, outer, 255}));
    EXPECT_EQ(widget(Control::lblStatus)->geometry(), pixelsOf(Control::lblStatus));
    // From the second layout on, the height follows Dir1's.
    EXPECT_EQ(place(Control::lstAutoPaths).height, 4140 - 610);
    window->resize(700, 700);
    QApplication::processEvents();
    EXPECT_EQ(place(Control::lstAutoPaths).height, 4140 - 610);
    EXPECT_EQ(widget(Control::lstAutoPaths)->geometry(), pixelsOf(Control::lstAutoPaths));
}

TEST_F(Window, MinimisingMovesNothingAndRestoringLaysOutAgain) {
    const QRect status = widget(Control::lblStatus)->geometry();
    window->setWindowState(Qt::WindowMinimized);
    window->resize(700, 500);
    QApplication::processEvents();
    EXPECT_EQ(widget(Control::lblStatus)->geometry(), status);
    window->setWindowState(Qt::WindowNoState);
    QApplication::processEvents();
    EXPECT_EQ(widget(Control::lblStatus)->geometry().top(),
              twipsToPixels(twips(window->height()) - 255, window->scale()));
}

TEST_F(Window, ManualModeThroughTheFolderList) {
    click(Control::optManual);
    EXPECT_TRUE(widget(Control::Dir1)->isVisible());
    EXPECT_FALSE(widget(Control::lstAutoPaths)->isVisible());
    chooseDrive('D');
    auto* dir = static_cast<shiftwell::ui::FolderListWidget*>(widget(Control::Dir1));
    const auto open = [dir](const std::string& path) {
        for (int row = 0; row < dir->count(); ++row) {
            if (dir->pathOfRow(row) == path) {
                emit dir->itemDoubleClicked(dir->item(row));
                return;
            }
        }
        ADD_FAILURE() << path << " is not in the folder list";
    };
    open("D:\\Trading");
    EXPECT_EQ(text(Control::lblCurrentlySelected),
              "Selected Path does not contain correct files. Select another path.");
    EXPECT_NE(widget(Control::lblCurrentlySelected)->styleSheet().indexOf(QStringLiteral("yellow")), -1);
    open("D:\\Trading\\Stocks");
    open("D:\\Trading");  // the way up
    open("D:\\Trading\\Stocks");
    EXPECT_EQ(rows(Control::lstDestination), (Lines{"D:\\Trading\\Stocks"}));
    EXPECT_EQ(rows(Control::lstProcessing).back(),
              "This path has already been added to list: D:\\Trading\\Stocks");
    tick(Control::lstDestination, 0);
    EXPECT_TRUE(widget(Control::cmdContinueInstall)->isEnabled());
}

TEST_F(Window, ADriveThatCannotBeOpenedShowsItsErrorBox) {
    boxes.shown.clear();
    std::filesystem::rename(box.driveFolder('D'), box.root() / "d-away");
    chooseDrive('D');
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Error=  71 Desc: Disk not ready");
    EXPECT_EQ(window->window().dir1().path(), "C:\\Upgrade");
}

TEST_F(Window, CancelAutoStopsTheSearchItInterrupts) {
    chooseDrive('D');
    QTimer::singleShot(0, [this] { click(Control::cmdCancelAuto); });
    click(Control::cmdStartAuto);
    EXPECT_TRUE(rows(Control::lstAutoPaths).empty());
    EXPECT_EQ(text(Control::lblAutoFind), "Auto Find Cancelled...");
    EXPECT_EQ(text(Control::lblStatus), "Auto Find Cancelled...");
    EXPECT_FALSE(widget(Control::cmdStartAuto)->isEnabled());
    EXPECT_FALSE(widget(Control::cmdCancelAuto)->isVisible());
}

// Every caption of Shiftwell's windows fits its control with this machine's
// fonts: the main window in both modes, and the three dialogs.
TEST_F(Window, NoCaptionIsCut) {
    using common::qt::testing::cutCaptions;
    EXPECT_EQ(cutCaptions(*window), Lines{});
    click(Control::optManual);
    EXPECT_EQ(cutCaptions(*window), Lines{});
    shiftwell::ui::frmWarning warning;
    EXPECT_EQ(cutCaptions(warning), Lines{});
    shiftwell::ui::frmInfo info({"C:\\Program Files\\Quorvanta-01-Stocks"});
    EXPECT_EQ(cutCaptions(info), Lines{});
    window->core().sfrmMsg = "Click the download button to start.\r\nThis process could take several "
                             "minutes. A message will be displayed if a problem is encountered.";
    shiftwell::download::FrmMsg download(window->core().sfrmMsg, *env.fs, env.programFolder,
                                         env.settings.download);
    EXPECT_EQ(cutCaptions(download), Lines{});
}

TEST(WarningDialog, TextCaptionAndChoices) {
    shiftwell::ui::frmWarning dialog;
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Warning !!!");
    EXPECT_EQ(labelText(dialog, "lblMain").substr(0, 42), " *.GBL files were found in your current in");
    EXPECT_NE(labelText(dialog, "lblMain").find("installation.\n\n Click the Continue"), std::string::npos);
    const struct {
        const char* button;
        shiftwell::WarningChoice choice;
    } cases[] = {{"cmdContinue", shiftwell::WarningChoice::Continue},
                 {"cmdExit", shiftwell::WarningChoice::Exit},
                 {nullptr, shiftwell::WarningChoice::Exit}};  // closed some other way
    for (const auto& c : cases) {
        shiftwell::ui::frmWarning d;
        if (c.button != nullptr) {
            press(d, c.button);
        } else {
            d.reject();
        }
        EXPECT_EQ(d.choice(), c.choice) << (c.button ? c.button : "closed");
    }
}

TEST(InfoDialog, LabelAndTextForEveryChangeList) {
    const struct {
        std::vector<std::string> changes;
        const char* label;
        const char* text;
    } cases[] = {
        {{""}, "Below is a list of the folders and files that have been changed.", ""},
        {{"Only one"}, "Only one", "Only one\r\n"},
        {{"First", "", "Last"}, "Last", "First\r\n\r\nLast\r\n"},
        {{"First", "", ""}, "", "First\r\n\r\n\r\n"},
    };
    for (const auto& c : cases) {
        shiftwell::ui::frmInfo dialog(c.changes);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Information");
        EXPECT_EQ(labelText(dialog, "lblMain"), c.label);
        EXPECT_EQ(dialog.txtInfoText(), c.text);
        const auto* box = dialog.findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"));
        EXPECT_TRUE(box->isReadOnly());
    }
}

TEST(InfoDialog, ExitSitsEightyTwipsAboveTheBottom) {
    shiftwell::ui::frmInfo dialog({"x"});
    dialog.show();
    QApplication::processEvents();
    const QWidget* exit = dialog.findChild<QPushButton*>(QStringLiteral("cmdExit"));
    EXPECT_EQ(exit->geometry().bottom() + 1, dialog.height() - twipsToPixels(80));
    dialog.hide();
}

}  // namespace
}  // namespace uitest
