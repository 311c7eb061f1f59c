/*
 * A QListWidget that draws a FolderList. Each item keeps its folder's full path under kPathRole,
 * and its caption is indented two spaces per level. refresh rebuilds the list: the ancestors with
 * open-folder icons, each one level deeper, then the subfolders with closed icons one level below
 * the last ancestor. A double-click hands the stored path to onOpen.
 */
#include "folder_list_widget.h"

#include <QStyle>

namespace shiftwell::ui {
namespace {

// The path is kept under its own role, separate from the indented caption that is displayed.
constexpr int kPathRole = Qt::UserRole + 1;

QListWidgetItem* folderItem(const QString& caption, const std::string& path, int depth,
                            const QIcon& icon) {
    // Depth 2, for example, puts four spaces in front of the caption.
    auto* item = new QListWidgetItem(icon, QString(depth * 2, QLatin1Char(' ')) + caption);
    item->setData(kPathRole, QString::fromStdString(path));
    return item;
}

}  // namespace

FolderListWidget::FolderListWidget(const FolderList& folders, QWidget* parent)
    : QListWidget(parent), folders_(folders) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (onOpen) {
            onOpen(item->data(kPathRole).toString().toStdString());
        }
    });
}

std::string FolderListWidget::pathOfRow(int row) const {
    const QListWidgetItem* it = item(row);
    // A row outside the list gives an empty string.
    return it == nullptr ? std::string() : it->data(kPathRole).toString().toStdString();
}

void FolderListWidget::refresh() {
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    int depth = 0;
    for (const std::string& path : folders_.ancestors()) {
        // Paths of up to three characters, such as "C:\", are shown whole; "C:\Work\Data" is shown
        // as "Data". Without a backslash, rfind gives npos, and npos + 1 wraps to 0, so the whole
        // path is shown.
        const std::size_t cut = path.size() <= 3 ? 0 : path.rfind('\\') + 1;
        addItem(folderItem(QString::fromStdString(path.substr(cut)), path, depth++, open));
    }
    // Selects the last ancestor, the current folder. On an empty list count() - 1 is -1, which
    // leaves no row selected.
    setCurrentRow(count() - 1);
    for (const std::string& name : folders_.subfolders()) {
        // depth now equals the number of ancestors, one level deeper than the current folder.
        addItem(folderItem(QString::fromStdString(name), folders_.childPath(name), depth, closed));
    }
}

}  // namespace shiftwell::ui
