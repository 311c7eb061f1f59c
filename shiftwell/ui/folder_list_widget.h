// Dir1, the folder list: the folders from the drive root down to the current
// path, then its subfolders, indented as a Windows folder list draws them. A
// double-click on any of them opens it (the ones above are the way up).
#pragma once

#include <QListWidget>
#include <functional>
#include <string>

#include "shiftwell/discovery/folder_list.h"

namespace shiftwell::ui {

class FolderListWidget : public QListWidget {
public:
    FolderListWidget(const FolderList& folders, QWidget* parent = nullptr);

    // Shows the list's present path and subfolders.
    void refresh();
    // Called with the path of a folder the operator double-clicked.
    std::function<void(const std::string&)> onOpen;
    // The path a row stands for.
    std::string pathOfRow(int row) const;

private:
    const FolderList& folders_;
};

}  // namespace shiftwell::ui
