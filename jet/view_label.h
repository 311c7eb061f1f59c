// The name a ByteView carries into messages: "page 40", "row 3 of page 40",
// "row 3 of page 40, column 'Price'", or any fixed text. Page, row and field
// views are made for every row read, so those keep only their numbers and
// a pointer to the column's name; the text is built when a message needs it.
#pragma once

#include <cstdint>
#include <string>

namespace jet {

class ViewLabel {
public:
    ViewLabel() = default;
    ViewLabel(std::string text) : text_(std::move(text)) {}  // NOLINT: plain texts convert
    ViewLabel(const char* text) : text_(text) {}             // NOLINT

    static ViewLabel page(uint32_t number);
    static ViewLabel row(uint32_t page, uint16_t slot);
    // This label followed by ", column 'NAME'". The name must outlive the
    // label and every view that carries it.
    ViewLabel column(const std::string& name) const;

    std::string text() const;

private:
    enum class Kind : uint8_t { Text, Page, Row };
    std::string baseText() const;

    Kind kind_ = Kind::Text;
    uint16_t slot_ = 0;
    uint32_t page_ = 0;
    const std::string* column_ = nullptr;
    std::string text_;
};

}  // namespace jet
