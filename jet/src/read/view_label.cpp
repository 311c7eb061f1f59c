/*
 * Builds labels and turns one into message text only when asked: baseText() gives the part chosen
 * by the kind, and text() adds the column name when one is set.
 */
#include "read/view_label.h"

namespace jet {

ViewLabel ViewLabel::numbered(const char* prefix, uint32_t number) {
    ViewLabel label(prefix);
    label.kind_ = Kind::Numbered;
    label.number_ = number;
    return label;
}

ViewLabel ViewLabel::row(uint32_t page, uint16_t slot) {
    ViewLabel label;
    label.kind_ = Kind::Row;
    label.number_ = page;
    label.slot_ = slot;
    return label;
}

ViewLabel ViewLabel::column(const std::string& name) const {
    // A copy keeps the kind, numbers and text; only the column pointer is replaced, so a label
    // that already named a column now names this one instead.
    ViewLabel label = *this;
    label.column_ = &name;
    return label;
}

std::string ViewLabel::baseText() const {
    switch (kind_) {
        case Kind::Numbered: return text_ + std::to_string(number_);
        case Kind::Row:
            return "row " + std::to_string(slot_) + " of page " + std::to_string(number_);
        case Kind::Text: break;
    }
    // Text kind: a default-built label has text_ "" and so gives an empty string.
    return text_;
}

std::string ViewLabel::text() const {
    if (column_ == nullptr) {
        return baseText();
    }
    return baseText() + ", column '" + *column_ + "'";
}

}  // namespace jet
