// The list boxes of the suite's windows, as the shared list routines see them.
//
// A ListBox holds the lines of one list box, its current line, the tick of
// each line (for lists with check boxes) and its horizontal scroll range. It
// is the truth about the list: a window keeps its widget in step through a
// ListBoxObserver, and text widths come from a TextMeasurer the window gives
// (its font metrics; headless views count characters).
//
// The shared routines:
//   AddListItem(list, text)    the append every progress list uses: a list
//                              that already holds kMaxListLines lines is
//                              cleared first; the new line becomes the
//                              current one; then SetListboxScrollbar.
//   SetListboxScrollbar(list)  the horizontal range: the widest line's
//                              width plus kScrollbarMargin pixels, rounded
//                              to the nearest pixel; 0 for an empty list.
//
// The list remembers each line's width once measured, so an append measures
// only the new line; the range is the same as measuring every line again.
// A window whose font changes calls forgetWidths() (or setMeasurer()).
//
// Not thread-safe: a list belongs to the thread of its window.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace common {

inline constexpr std::size_t kMaxListLines = 2000;
inline constexpr int kScrollbarMargin = 60;

// Width of a line of text in pixels, as the window holding the list draws it
// (in its font, already converted from the window's scale units).
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual double lineWidth(std::string_view text) const = 0;
};

// The measure of a list without a window: one pixel per character (UTF-8
// code point).
class CharacterCounter final : public TextMeasurer {
public:
    double lineWidth(std::string_view text) const override;
};
const CharacterCounter& characterCounter();

// What a window shows of a list. Each call follows the change it names; all
// default to doing nothing.
class ListBoxObserver {
public:
    virtual ~ListBoxObserver() = default;
    virtual void listCleared() {}
    virtual void lineAdded(std::size_t /*index*/, const std::string& /*text*/) {}
    virtual void lineRemoved(std::size_t /*index*/) {}
    virtual void currentChanged(int /*index*/) {}
    virtual void tickChanged(std::size_t /*index*/, bool /*ticked*/) {}
    virtual void horizontalExtentChanged(int /*pixels*/) {}
};

class ListBox {
public:
    // The measurer must outlive the list.
    explicit ListBox(const TextMeasurer& measurer = characterCounter());

    void setObserver(ListBoxObserver* observer) { observer_ = observer; }
    void setMeasurer(const TextMeasurer& measurer);
    // Widths measured so far are measured again on the next scroll-range update.
    void forgetWidths();

    std::size_t count() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    const std::string& text(std::size_t index) const { return lines_.at(index).text; }

    // The current (selected) line, -1 when there is none.
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);  // -1 or a valid index; else std::out_of_range

    bool ticked(std::size_t index) const { return lines_.at(index).ticked; }
    void setTicked(std::size_t index, bool ticked);
    bool anyTicked() const;

    // A new unticked last line; the current line stays as it is.
    void addItem(std::string text);
    // Removes a line; a current line after it moves up with it, the current
    // line itself leaves the list without a current line.
    void removeItem(std::size_t index);
    void clear();

    // The range last set by SetListboxScrollbar.
    int horizontalExtent() const { return extent_; }

private:
    friend void SetListboxScrollbar(ListBox& list);

    struct Line {
        std::string text;
        bool ticked = false;
        int extent = 0;  // rounded width + margin, once measured
    };

    int widestExtent();

    std::vector<Line> lines_;
    int current_ = -1;
    int extent_ = 0;
    const TextMeasurer* measurer_;
    ListBoxObserver* observer_ = nullptr;
    // Lines [0, measured_) have their extent; widest_ is their largest one
    // unless widestStale_ says a removal may have taken it away.
    std::size_t measured_ = 0;
    int widest_ = 0;
    bool widestStale_ = false;
};

// The append of the progress lists (see the top of this file).
void AddListItem(ListBox& list, std::string text);
// Sets the list's horizontal scroll range (see the top of this file).
void SetListboxScrollbar(ListBox& list);

}  // namespace common
