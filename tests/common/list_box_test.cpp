#include "common/list_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using common::AddListItem;
using common::ListBox;
using common::SetListboxScrollbar;

// A font where every character is 7.25 pixels wide; counts its measurements.
class CountingMeasurer : public common::TextMeasurer {
public:
    double lineWidth(std::string_view text) const override {
        ++calls;
        return 7.25 * static_cast<double>(text.size());
    }
    mutable int calls = 0;
};

// Records what a window would be told.
class Recorder : public common::ListBoxObserver {
public:
    void listCleared() override { events.push_back("clear"); }
    void lineAdded(std::size_t i, const std::string& t) override {
        events.push_back("add " + std::to_string(i) + " " + t);
    }
    void lineRemoved(std::size_t i) override { events.push_back("remove " + std::to_string(i)); }
    void currentChanged(int i) override { events.push_back("current " + std::to_string(i)); }
    void tickChanged(std::size_t i, bool t) override {
        events.push_back("tick " + std::to_string(i) + (t ? " on" : " off"));
    }
    void horizontalExtentChanged(int px) override { events.push_back("extent " + std::to_string(px)); }
    std::vector<std::string> events;
};

// The range measured the slow way: every line, every time.
int remeasured(const ListBox& list, const common::TextMeasurer& m) {
    int widest = 0;
    for (std::size_t i = 0; i < list.count(); ++i) {
        widest = std::max(widest, static_cast<int>(std::lround(m.lineWidth(list.text(i)) + 60)));
    }
    return widest;
}

TEST(AddListItem, The2001stLineStartsAFreshListHoldingOnlyItSelected) {
    ListBox list;
    for (int i = 1; i <= 2000; ++i) {
        AddListItem(list, "line " + std::to_string(i));
    }
    EXPECT_EQ(list.count(), 2000u);
    EXPECT_EQ(list.currentIndex(), 1999);
    EXPECT_EQ(list.text(0), "line 1");

    AddListItem(list, "line 2001");
    ASSERT_EQ(list.count(), 1u);
    EXPECT_EQ(list.text(0), "line 2001");
    EXPECT_EQ(list.currentIndex(), 0);
    EXPECT_EQ(list.horizontalExtent(), 9 + 60);
}

TEST(AddListItem, TellsTheWindowInOrderClearAddSelectAndRange) {
    ListBox list;
    Recorder recorder;
    for (std::size_t i = 0; i < common::kMaxListLines; ++i) {
        list.addItem("x");
    }
    list.setObserver(&recorder);
    AddListItem(list, "abc");
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"clear", "add 0 abc", "current 0", "extent 63"}));
}

TEST(SetListboxScrollbar, WidestLinePlus60RoundedAndShrinksAfterClear) {
    CountingMeasurer font;
    ListBox list(font);
    SetListboxScrollbar(list);
    EXPECT_EQ(list.horizontalExtent(), 0) << "an empty list sets a range of 0";

    AddListItem(list, "short");                       // 36.25 + 60 -> 96
    AddListItem(list, std::string(100, 'W'));         // 725 + 60 -> 785
    AddListItem(list, "mid-length line");             // 108.75 + 60 -> 169
    EXPECT_EQ(list.horizontalExtent(), 785);

    list.clear();
    AddListItem(list, "ab");  // 14.5 + 60 = 74.5 -> nearest pixel 75 (half away from zero)
    EXPECT_EQ(list.horizontalExtent(), 75);
}

TEST(SetListboxScrollbar, AnAppendMeasuresOnlyTheNewLine) {
    CountingMeasurer font;
    ListBox list(font);
    for (int i = 0; i < 1500; ++i) {
        AddListItem(list, "entry " + std::to_string(i));
    }
    EXPECT_EQ(font.calls, 1500);
    list.forgetWidths();  // the window's font changed
    SetListboxScrollbar(list);
    EXPECT_EQ(font.calls, 3000);
}

TEST(SetListboxScrollbar, RemovingTheWidestLineShrinksTheRange) {
    CountingMeasurer font;
    ListBox list(font);
    AddListItem(list, "aaaa");
    AddListItem(list, std::string(40, 'b'));
    AddListItem(list, "cc");
    list.removeItem(1);
    SetListboxScrollbar(list);
    EXPECT_EQ(list.horizontalExtent(), std::lround(4 * 7.25 + 60));
}

// Whatever the window does to the list, the remembered widths give the range
// a full measurement gives.
TEST(SetListboxScrollbar, RememberedWidthsAgreeWithFullMeasurementUnderRandomChanges) {
    CountingMeasurer font;
    ListBox list(font);
    std::mt19937 random(20240613);
    for (int step = 0; step < 20000; ++step) {
        const unsigned what = random() % 100;
        if (what < 80) {
            AddListItem(list, std::string(random() % 90, 'm'));
        } else if (what < 95 && !list.empty()) {
            list.removeItem(random() % list.count());
            SetListboxScrollbar(list);
        } else if (what < 97) {
            list.clear();
            SetListboxScrollbar(list);
        } else {
            list.addItem(std::string(random() % 120, 'n'));  // not measured until the next update
            SetListboxScrollbar(list);
        }
        ASSERT_EQ(list.horizontalExtent(), remeasured(list, font)) << "step " << step;
    }
}

TEST(ListBox, CurrentLineFollowsRemovalsAndTicksAreKeptPerLine) {
    ListBox list;
    for (const char* t : {"a", "b", "c", "d"}) {
        list.addItem(t);
    }
    EXPECT_EQ(list.currentIndex(), -1) << "adding a line does not select it";
    list.setCurrentIndex(2);
    list.setTicked(3, true);
    EXPECT_TRUE(list.anyTicked());

    list.removeItem(0);
    EXPECT_EQ(list.currentIndex(), 1);
    EXPECT_EQ(list.text(1), "c");
    EXPECT_TRUE(list.ticked(2));

    list.removeItem(1);
    EXPECT_EQ(list.currentIndex(), -1) << "the current line itself left the list";

    EXPECT_THROW(list.setCurrentIndex(5), std::out_of_range);
    try {
        list.removeItem(9);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "ListBox::removeItem: index 9 outside a list of 2 lines");
    }
}

TEST(CharacterCounter, CountsCharactersNotBytes) {
    EXPECT_EQ(common::characterCounter().lineWidth("Grüße"), 5.0);
    EXPECT_EQ(common::characterCounter().lineWidth(""), 0.0);
}

}  // namespace
