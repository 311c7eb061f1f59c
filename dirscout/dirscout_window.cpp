#include "dirscout_window.h"

#include <QPushButton>
#include <QResizeEvent>

#include "common/folders.h"
#include "common/list_box.h"
#include "common/qt/form_geometry.h"
#include "common/qt/list_box_widget.h"
#include "path_report.h"
#include "platform/special_folders.h"

namespace dirscout {

namespace {

QPushButton* makeButton(QWidget* window, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromUtf8(caption), window);
    button->setObjectName(QString::fromUtf8(name));
    return button;
}

}  // namespace

frmMain::frmMain(platform::Environment& env, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      env_(env),
      lstBox(new common::qt::ListBoxWidget(this)),
      cmdGetDirscout(makeButton(this, "cmdGetDirscout", "Get Quorvanta Paths")),
      cmdExit(makeButton(this, "cmdExit", "Exit")) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromUtf8(kCaption));
    common::qt::useDesignFont(*this);
    lstBox->setObjectName(QStringLiteral("lstBox"));
    common::qt::placeTwips(*lstBox, 0, 0, 6135, 2400);
    common::qt::placeTwips(*cmdGetDirscout, 1080, 2640, 1815, 495);
    common::qt::placeTwips(*cmdExit, 3120, 2640, 1815, 495);
    common::qt::resizeTwips(*this, 6120, 3300);
    common::qt::centerOnScreen(*this);

    connect(cmdGetDirscout, &QPushButton::clicked, this, [this] { cmdGetDirscout_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { close(); });
    Form_Load();
}

std::string frmMain::GetExeName(const std::string& sPathName) const {
    return common::GetExeName(sPathName, env_.programFolder);
}

void frmMain::SetListboxScrollbar(common::qt::ListBoxWidget& list) const {
    common::SetListboxScrollbar(list.list());
}

void frmMain::Form_Load() { env_.fs->setCurrentDirectory(env_.programFolder); }

void frmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!isMinimized()) {
        lstBox->resize(width(), lstBox->height());
    }
}

void frmMain::cmdGetDirscout_Click() {
    lstBox->list().clear();
    const std::string documents =
        common::GetSpecialFolder(env_.special, platform::csidl::kPersonal,
                                 common::kLongSpecialFolderBuffer);
    const PathReport report = reportPaths(env_.programFolder, documents);
    AddProcessingItem(kInstalledPathCaption + report.installedPath);
    AddProcessingItem(kDefaultFilePathCaption + report.defaultFilePath);
}

void frmMain::AddProcessingItem(const std::string& text) {
    common::AddListItem(lstBox->list(), text);
}

}  // namespace dirscout
