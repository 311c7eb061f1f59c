// A list box on a window: the shared list (common::ListBox, which the list
// routines work on) shown in a QListWidget that follows it.
//
// The horizontal scroll range is the one SetListboxScrollbar sets, as a
// Windows list box takes it from LB_SETHORIZONTALEXTENT: the view scrolls as
// far as that range reaches past its visible width, whatever the lines' own
// widths. Lines are measured in the widget's font. The operator's choice of
// a line, and the tick of a list with check boxes, go back into the list.
#pragma once

#include <QListWidget>
#include <string_view>

#include "common/list_box.h"

namespace common::qt {

// Text widths in a widget's font, in pixels.
class FontMeasurer final : public common::TextMeasurer {
public:
    explicit FontMeasurer(const QWidget& widget) : widget_(widget) {}
    double lineWidth(std::string_view text) const override;

private:
    const QWidget& widget_;
};

class ListBoxWidget : public QListWidget, private common::ListBoxObserver {
public:
    explicit ListBoxWidget(QWidget* parent = nullptr);
    ~ListBoxWidget() override;

    common::ListBox& list() { return *list_; }
    const common::ListBox& list() const { return *list_; }
    // Shows `list` (a list that lives elsewhere, such as in a program's core)
    // instead of the widget's own, from its present lines on. `list` must
    // outlive the widget or be followed by another before it goes.
    void follow(common::ListBox& list);
    // Deferred: the widget catches up with the list once pending events run
    // (or sync() is called) instead of after every change, so that a long
    // run of appends costs one update of the widget, not one per line.
    void setDeferred(bool on);
    // Brings a deferred widget up to date with its list now.
    void sync();
    // Widths in this widget's font, for a list the widget is to follow.
    const common::TextMeasurer& measurer() const { return measurer_; }

    // Lines get check boxes (set before lines are added).
    void setCheckBoxes(bool on) { checkBoxes_ = on; }

    // The range in pixels the view scrolls over.
    int horizontalExtent() const { return list_->horizontalExtent(); }

protected:
    void updateGeometries() override;
    void changeEvent(QEvent* event) override;

private:
    void listCleared() override;
    void lineAdded(std::size_t index, const std::string& text) override;
    void lineRemoved(std::size_t index) override;
    void currentChanged(int index) override;
    void tickChanged(std::size_t index, bool ticked) override;
    void horizontalExtentChanged(int pixels) override;

    void applyExtent();
    void showLines(std::size_t from);
    void rebuild();
    void postSync();
    void operatorChoseRow(int row);
    void operatorTicked(QListWidgetItem* item);

    FontMeasurer measurer_;
    common::ListBox own_;
    common::ListBox* list_ = &own_;  // the list shown: own_, or one followed
    bool checkBoxes_ = false;
    bool following_ = false;  // true while the widget follows a change of the list
    bool applyingExtent_ = false;
    bool deferred_ = false;
    bool syncPosted_ = false;  // a deferred update is due
    bool rebuildDue_ = false;  // ... of every line (lines went or ticks changed)
};

}  // namespace common::qt
