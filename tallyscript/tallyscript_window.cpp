#include "tallyscript_window.h"

#include <exception>

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include "batch_file.h"
#include "common/folders.h"
#include "common/list_box.h"
#include "common/qt/form_geometry.h"
#include "common/qt/list_box_widget.h"
#include "common/qt/message_box.h"
#include "data_folder.h"
#include "platform/special_folders.h"
#include "platform/vb_error.h"
#include "platform/win_path.h"

namespace tallyscript {

const char* const kInstruction =
    "This program creates a batch file (i.e. Accruon.Bat) for your computer."
    " This is needed to provide the appropriate paths to the program Accruon.Exe."
    " This program needs to be run from the same folder that the Accruon.Exe is located.";

namespace {

constexpr const char* kNotInFolder = "You are not in the correct folder.";
constexpr const char* kMoveAndRestart =
    "You must exit and move to correct folder and restart this program.";

QPushButton* makeButton(QWidget* window, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromUtf8(caption), window);
    button->setObjectName(QString::fromUtf8(name));
    return button;
}

}  // namespace

frmMain::frmMain(platform::Environment& env, common::qt::MessageBox& messages, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      env_(env),
      messages_(messages),
      Label1(new QLabel(this)),
      lstBox(new common::qt::ListBoxWidget(this)),
      cmdCreate(makeButton(this, "cmdCreate", "Create New Batch File")),
      cmdExit(makeButton(this, "cmdExit", "Exit")) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromUtf8(kCaption));
    common::qt::useDesignFont(*this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lstBox->setObjectName(QStringLiteral("lstBox"));
    placeControls(1.0);
    common::qt::centerOnScreen(*this);

    connect(cmdCreate, &QPushButton::clicked, this, [this] { cmdCreate_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { close(); });
}

void frmMain::placeControls(double scale) {
    scale_ = scale;
    common::qt::placeTwips(*Label1, 0, 0, 6255, 765, scale);
    common::qt::placeTwips(*lstBox, 0, 840, 6135, 1620, scale);
    common::qt::placeTwips(*cmdCreate, 1080, 2640, 1815, 495, scale);
    common::qt::placeTwips(*cmdExit, 3120, 2640, 1815, 495, scale);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    common::qt::resizeTwips(*this, 6120, 3300, scale);
    setFixedSize(size());
    Label1->resize(width(), Label1->height());
}

bool frmMain::open() {
    Label1->setText(QString::fromUtf8(kInstruction));
    // Drawn as large as the captions need with this machine's fonts.
    common::qt::captionScale(*this, [this](double scale) { placeControls(scale); });
    common::qt::centerOnScreen(*this);
    show();
    cmdCreate->setFocus();
    if (checkFolder()) {
        return true;
    }
    close();
    return false;
}

void frmMain::SetListboxScrollbar(common::qt::ListBoxWidget& list) const {
    common::SetListboxScrollbar(list.list());
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!isMinimized()) {
        Label1->resize(width(), Label1->height());
    }
}

// The program must run from the Data folder under the documents folder (or
// from a folder whose path begins with it).
bool frmMain::checkFolder() {
    const BatchPaths paths = batchPathsFor(documentsFolder());
    if (startsWithDataFolder(env_.programFolder, paths.dataFolder)) {
        return true;
    }
    AddProcessingItem(kNotInFolder);
    AddProcessingItem(kMoveAndRestart);
    messages_.show(this, kProgramName,
                   std::string(kNotInFolder) + "\r\n" + kMoveAndRestart + "\r\n" +
                       "You are in the folder : " +
                       std::string(platform::trimTrailingBlanks(env_.programFolder)));
    return false;
}

void frmMain::cmdCreate_Click() {
    setButtonsEnabled(false);
    try {
        const BatchPaths paths = batchPathsFor(documentsFolder());
        AddProcessingItem(paths.converter);
        AddProcessingItem(paths.yieldFile);
        AddProcessingItem(paths.priceFile);
        AddProcessingItem("Line 1: " + batchLine1(paths));
        AddProcessingItem(std::string("Line 2: ") + kBatchLine2);
        writeBatchFile(*env_.fs, paths);
        AddProcessingItem(paths.batchFile + " was created successfully.");
    } catch (const platform::VbError& e) {
        reportFailure(e.number());
    } catch (const std::exception&) {
        // The platform reports its failures as VbError; anything else is an
        // input/output failure of the run time's kind.
        reportFailure(platform::vberr::kDeviceIo);
    }
    // Also after a failure: otherwise the window's close control would be
    // the only way left to end the program.
    setButtonsEnabled(true);
}

void frmMain::reportFailure(int errorNumber) {
    AddProcessingItem("An error has occured");
    AddProcessingItem("Error: " + std::to_string(errorNumber));
    messages_.show(this, kProgramName,
                   "Error: " + std::to_string(errorNumber) + " has occured.");
}

void frmMain::setButtonsEnabled(bool enabled) {
    cmdCreate->setEnabled(enabled);
    cmdExit->setEnabled(enabled);
}

std::string frmMain::documentsFolder() const {
    return common::GetSpecialFolder(env_.special, platform::csidl::kPersonal,
                                 common::kLongSpecialFolderBuffer);
}

void frmMain::AddProcessingItem(const std::string& text) {
    common::AddListItem(lstBox->list(), text);
}

}  // namespace tallyscript
