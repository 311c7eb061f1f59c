#include "common/qt/list_box_widget.h"

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QScrollBar>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "common/qt/testing/window_testing.h"

namespace common::qt {
namespace {

using testing::listLines;

// A shown list box of 300 x 100 pixels.
class ListBoxWidgetTest : public ::testing::Test {
protected:
    ListBoxWidgetTest() {
        widget.resize(300, 100);
        widget.show();
    }

    int extentOf(const std::string& line) const {
        const QFontMetricsF metrics(widget.font());
        return static_cast<int>(
            std::lround(metrics.horizontalAdvance(QString::fromStdString(line)) + 60));
    }

    ListBoxWidget widget;
    common::ListBox& list = widget.list();
};

TEST_F(ListBoxWidgetTest, ShowsTheLinesAndTheCurrentLineOfTheList) {
    AddListItem(list, "first");
    AddListItem(list, "second");
    EXPECT_EQ(listLines(widget), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(widget.currentRow(), 1);

    list.removeItem(0);
    EXPECT_EQ(listLines(widget), std::vector<std::string>{"second"});
    list.clear();
    EXPECT_EQ(widget.count(), 0);
}

TEST_F(ListBoxWidgetTest, The2001stAppendStartsAFreshList) {
    for (int i = 1; i <= 2000; ++i) {
        AddListItem(list, "line " + std::to_string(i));
    }
    ASSERT_EQ(widget.count(), 2000);
    AddListItem(list, "line 2001");
    EXPECT_EQ(listLines(widget), std::vector<std::string>{"line 2001"});
    EXPECT_EQ(widget.currentRow(), 0);
}

TEST_F(ListBoxWidgetTest, ScrollsOverTheWidestLinePlus60AndShrinksAgain) {
    const std::string wide(200, 'W');
    AddListItem(list, "short");
    EXPECT_FALSE(widget.horizontalScrollBar()->isVisible());
    EXPECT_EQ(widget.horizontalScrollBar()->maximum(), 0);

    AddListItem(list, wide);
    EXPECT_EQ(widget.horizontalExtent(), extentOf(wide));
    EXPECT_TRUE(widget.horizontalScrollBar()->isVisible());
    EXPECT_EQ(widget.horizontalScrollBar()->maximum(),
              extentOf(wide) - widget.viewport()->width());

    list.clear();
    AddListItem(list, "short");
    EXPECT_EQ(widget.horizontalExtent(), extentOf("short"));
    EXPECT_FALSE(widget.horizontalScrollBar()->isVisible());
    EXPECT_EQ(widget.horizontalScrollBar()->maximum(), 0);
}

TEST_F(ListBoxWidgetTest, ALineNarrowerThanTheViewStillSetsTheRangeItIsGiven) {
    // The items' own width does not decide the range: only the list's extent.
    AddListItem(list, "x");
    EXPECT_EQ(widget.horizontalExtent(), extentOf("x"));
    EXPECT_EQ(widget.horizontalScrollBar()->maximum(), 0);
}

TEST_F(ListBoxWidgetTest, AnotherFontMeasuresTheLinesAgain) {
    const std::string line(40, 'M');
    AddListItem(list, line);
    QFont bigger = widget.font();
    bigger.setPointSize(bigger.pointSize() * 3);
    widget.setFont(bigger);
    SetListboxScrollbar(list);
    EXPECT_EQ(widget.horizontalExtent(), extentOf(line));
}

TEST_F(ListBoxWidgetTest, TheOperatorsChoiceAndTicksGoBackIntoTheList) {
    widget.setCheckBoxes(true);
    AddListItem(list, "C:\\One");
    AddListItem(list, "C:\\Two");

    widget.setCurrentRow(0);
    EXPECT_EQ(list.currentIndex(), 0);

    widget.item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(list.ticked(1));
    EXPECT_FALSE(list.ticked(0));

    list.setTicked(0, true);
    EXPECT_EQ(widget.item(0)->checkState(), Qt::Checked);
}

// A list that lives elsewhere (in a program's core), shown by the widget.
TEST_F(ListBoxWidgetTest, FollowsAListOfItsOwnerFromItsPresentLines) {
    common::ListBox core(widget.measurer());
    core.addItem("kept");
    core.addItem("ticked");
    core.setTicked(1, true);
    core.setCurrentIndex(1);
    widget.setCheckBoxes(true);
    widget.follow(core);
    EXPECT_EQ(listLines(widget), (std::vector<std::string>{"kept", "ticked"}));
    EXPECT_EQ(widget.item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(widget.currentRow(), 1);

    AddListItem(core, "added");
    EXPECT_EQ(widget.count(), 3);
    widget.item(0)->setCheckState(Qt::Checked);  // the operator's tick reaches the core
    EXPECT_TRUE(core.ticked(0));
    widget.follow(list);  // back to its own list before `core` goes
    EXPECT_EQ(widget.count(), 0);
}

TEST_F(ListBoxWidgetTest, ADeferredWidgetCatchesUpOnceEventsRun) {
    widget.setDeferred(true);
    AddListItem(list, "before");
    widget.sync();
    ASSERT_EQ(widget.count(), 1);
    const std::string wide(120, 'W');
    for (int i = 1; i <= 2100; ++i) {
        AddListItem(list, i == 2050 ? wide : "line " + std::to_string(i));
    }
    EXPECT_EQ(widget.count(), 1) << "nothing follows before events run";
    QApplication::processEvents();
    ASSERT_EQ(widget.count(), 101);  // cleared before "line 2000", the 2001st line
    EXPECT_EQ(widget.item(0)->text().toStdString(), "line 2000");
    EXPECT_EQ(widget.currentRow(), 100);
    EXPECT_EQ(widget.horizontalScrollBar()->maximum(),
              extentOf(wide) - widget.viewport()->width());
    AddListItem(list, "last");
    QApplication::processEvents();
    EXPECT_EQ(widget.count(), 102);
    EXPECT_EQ(widget.currentRow(), 101);
}

}  // namespace
}  // namespace common::qt
