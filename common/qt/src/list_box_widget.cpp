#include "common/qt/list_box_widget.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

namespace common::qt {

namespace {

// Sets a flag for the length of a scope (and puts back what it was).
class Following {
public:
    explicit Following(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~Following() { flag_ = previous_; }
    Following(const Following&) = delete;
    Following& operator=(const Following&) = delete;

private:
    bool& flag_;
    bool previous_;
};

// Every line is one text line high and as wide as the list's scroll range:
// the view then lays out a line in constant time (uniform item sizes), and a
// long line is drawn in full wherever the range lets it be scrolled to.
class LineDelegate final : public QStyledItemDelegate {
public:
    LineDelegate(const common::ListBox* const& list, QObject* parent)
        : QStyledItemDelegate(parent), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setWidth(std::max(1, list_->horizontalExtent()));
        return size;
    }

private:
    const common::ListBox* const& list_;  // the widget's shown list, wherever it points
};

}  // namespace

double FontMeasurer::lineWidth(std::string_view text) const {
    const QFontMetricsF metrics(widget_.font());
    return metrics.horizontalAdvance(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

ListBoxWidget::ListBoxWidget(QWidget* parent)
    : QListWidget(parent), measurer_(*this), own_(measurer_) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A Windows list box clips a long line; it never shortens it with "...".
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setItemDelegate(new LineDelegate(list_, this));
    list_->setObserver(this);
    connect(this, &QListWidget::currentRowChanged, this,
            [this](int row) { operatorChoseRow(row); });
    connect(this, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { operatorTicked(item); });
}

// The base classes still emit signals while they take the items down, after
// the list is gone: nothing of that may reach it.
ListBoxWidget::~ListBoxWidget() {
    disconnect(this, nullptr, this, nullptr);
    list_->setObserver(nullptr);
}

void ListBoxWidget::follow(common::ListBox& list) {
    list_->setObserver(nullptr);
    list_ = &list;
    list_->setObserver(this);
    rebuild();
}

void ListBoxWidget::setDeferred(bool on) {
    deferred_ = on;
    if (!on && syncPosted_) {
        sync();
    }
}

// Shows the list's lines from the first: all of them, or those after the
// rows already shown.
void ListBoxWidget::showLines(std::size_t from) {
    const Following following(following_);
    for (std::size_t i = from; i < list_->count(); ++i) {
        auto* line = new QListWidgetItem(QString::fromStdString(list_->text(i)));
        if (checkBoxes_) {
            line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
            line->setCheckState(list_->ticked(i) ? Qt::Checked : Qt::Unchecked);
        }
        addItem(line);
    }
}

void ListBoxWidget::rebuild() {
    {
        const Following following(following_);
        clear();
    }
    showLines(0);
    currentChanged(list_->currentIndex());
    horizontalExtentChanged(list_->horizontalExtent());
}

void ListBoxWidget::postSync() {
    if (syncPosted_) {
        return;
    }
    syncPosted_ = true;
    QMetaObject::invokeMethod(this, [this] { sync(); }, Qt::QueuedConnection);
}

void ListBoxWidget::sync() {
    if (!syncPosted_) {
        return;
    }
    syncPosted_ = false;
    const bool whole = rebuildDue_;
    rebuildDue_ = false;
    const bool deferred = deferred_;
    deferred_ = false;  // the calls below update the widget at once
    if (whole) {
        rebuild();
    } else {
        showLines(static_cast<std::size_t>(count()));
        currentChanged(list_->currentIndex());
        horizontalExtentChanged(list_->horizontalExtent());
    }
    deferred_ = deferred;
}

void ListBoxWidget::updateGeometries() {
    QListWidget::updateGeometries();
    applyExtent();
}

void ListBoxWidget::changeEvent(QEvent* event) {
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        list_->forgetWidths();
    }
}

// The base class sizes the range from the items; the list's range replaces
// it. The bar is shown exactly when the range reaches past the visible width,
// as a Windows list box does; a fixed policy keeps the base class from
// showing and hiding it by the items' widths, which would fight the range.
void ListBoxWidget::applyExtent() {
    if (applyingExtent_) {
        return;
    }
    const Following guard(applyingExtent_);
    const int extent = list_->horizontalExtent();
    const Qt::ScrollBarPolicy policy =
        extent > viewport()->width() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (horizontalScrollBarPolicy() != policy) {
        setHorizontalScrollBarPolicy(policy);
    }
    QScrollBar* bar = horizontalScrollBar();
    const int visible = viewport()->width();
    bar->setPageStep(visible);
    bar->setSingleStep(std::max(1, fontMetrics().averageCharWidth()));
    bar->setRange(0, std::max(0, extent - visible));
}

void ListBoxWidget::listCleared() {
    if (deferred_) {
        rebuildDue_ = true;
        return postSync();
    }
    const Following following(following_);
    clear();
}

void ListBoxWidget::lineAdded(std::size_t index, const std::string& text) {
    if (deferred_) {
        return postSync();  // lines are only ever added at the end
    }
    const Following following(following_);
    auto* item = new QListWidgetItem(QString::fromStdString(text));
    if (checkBoxes_) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    insertItem(static_cast<int>(index), item);
}

void ListBoxWidget::lineRemoved(std::size_t index) {
    if (deferred_) {
        rebuildDue_ = true;
        return postSync();
    }
    const Following following(following_);
    delete takeItem(static_cast<int>(index));
}

void ListBoxWidget::currentChanged(int index) {
    if (deferred_) {
        return postSync();
    }
    const Following following(following_);
    setCurrentRow(index);
    if (index >= 0) {
        scrollToItem(item(index));
    }
}

void ListBoxWidget::tickChanged(std::size_t index, bool ticked) {
    if (deferred_) {
        rebuildDue_ = true;
        return postSync();
    }
    const Following following(following_);
    item(static_cast<int>(index))->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void ListBoxWidget::horizontalExtentChanged(int /*pixels*/) {
    if (deferred_) {
        return postSync();
    }
    scheduleDelayedItemsLayout();  // the lines take the new width
    applyExtent();
}

void ListBoxWidget::operatorChoseRow(int row) {
    // Rows that do not show the list yet are not the operator's to choose.
    if (!following_ && !syncPosted_ && row != list_->currentIndex()) {
        list_->setCurrentIndex(row);
    }
}

void ListBoxWidget::operatorTicked(QListWidgetItem* changed) {
    if (following_ || syncPosted_ || !checkBoxes_) {
        return;
    }
    const int index = row(changed);
    const bool ticked = changed->checkState() == Qt::Checked;
    if (index >= 0 && list_->ticked(static_cast<std::size_t>(index)) != ticked) {
        list_->setTicked(static_cast<std::size_t>(index), ticked);
    }
}

}  // namespace common::qt
