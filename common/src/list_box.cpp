#include "common/list_box.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace common {

double CharacterCounter::lineWidth(std::string_view text) const {
    // Count UTF-8 lead bytes: every byte that is not a continuation byte.
    std::size_t characters = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0U) != 0x80U) {
            ++characters;
        }
    }
    return static_cast<double>(characters);
}

const CharacterCounter& characterCounter() {
    static const CharacterCounter counter;
    return counter;
}

ListBox::ListBox(const TextMeasurer& measurer) : measurer_(&measurer) {}

void ListBox::setMeasurer(const TextMeasurer& measurer) {
    measurer_ = &measurer;
    forgetWidths();
}

void ListBox::forgetWidths() {
    measured_ = 0;
    widest_ = 0;
    widestStale_ = false;
}

void ListBox::setCurrentIndex(int index) {
    if (index < -1 || index >= static_cast<int>(lines_.size())) {
        throw std::out_of_range("ListBox::setCurrentIndex: index " + std::to_string(index) +
                                " outside a list of " + std::to_string(lines_.size()) + " lines");
    }
    current_ = index;
    if (observer_ != nullptr) {
        observer_->currentChanged(index);
    }
}

void ListBox::setTicked(std::size_t index, bool ticked) {
    lines_.at(index).ticked = ticked;
    if (observer_ != nullptr) {
        observer_->tickChanged(index, ticked);
    }
}

bool ListBox::anyTicked() const {
    return std::any_of(lines_.begin(), lines_.end(), [](const Line& l) { return l.ticked; });
}

void ListBox::addItem(std::string text) {
    lines_.push_back(Line{std::move(text), false, 0});
    if (observer_ != nullptr) {
        observer_->lineAdded(lines_.size() - 1, lines_.back().text);
    }
}

void ListBox::removeItem(std::size_t index) {
    if (index >= lines_.size()) {
        throw std::out_of_range("ListBox::removeItem: index " + std::to_string(index) +
                                " outside a list of " + std::to_string(lines_.size()) + " lines");
    }
    if (index < measured_) {
        if (lines_[index].extent >= widest_) {
            widestStale_ = true;
        }
        --measured_;
    }
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
    const int removed = static_cast<int>(index);
    if (current_ == removed) {
        current_ = -1;
    } else if (current_ > removed) {
        --current_;
    }
    if (observer_ != nullptr) {
        observer_->lineRemoved(index);
    }
}

void ListBox::clear() {
    lines_.clear();
    current_ = -1;
    forgetWidths();
    if (observer_ != nullptr) {
        observer_->listCleared();
    }
}

// The largest extent over all lines, measuring only lines not measured yet.
int ListBox::widestExtent() {
    if (widestStale_) {
        widest_ = 0;
        for (std::size_t i = 0; i < measured_; ++i) {
            widest_ = std::max(widest_, lines_[i].extent);
        }
        widestStale_ = false;
    }
    for (; measured_ < lines_.size(); ++measured_) {
        Line& line = lines_[measured_];
        const double width = measurer_->lineWidth(line.text) + kScrollbarMargin;
        line.extent = static_cast<int>(std::lround(width));
        widest_ = std::max(widest_, line.extent);
    }
    return widest_;
}

void SetListboxScrollbar(ListBox& list) {
    list.extent_ = list.widestExtent();
    if (list.observer_ != nullptr) {
        list.observer_->horizontalExtentChanged(list.extent_);
    }
}

void AddListItem(ListBox& list, std::string text) {
    if (list.count() > kMaxListLines - 1) {
        list.clear();
    }
    list.addItem(std::move(text));
    list.setCurrentIndex(static_cast<int>(list.count()) - 1);
    SetListboxScrollbar(list);
}

}  // namespace common
