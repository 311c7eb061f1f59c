// The name a ByteView carries into messages: "page 40", "row 3 of page 40",
// "row 3 of page 40, column 'Price'", "header page". Views are made for
// every row and field read, so a label is a few numbers and pointers, cheap
// to copy; its text is built only when a message needs it.
#pragma once

#include <cstdint>
#include <string>

namespace jet {

class ViewLabel {
public:
    ViewLabel() = default;
    // A fixed text; it must outlive the label (a string literal does).
    ViewLabel(const char* text) : text_(text) {}  // NOLINT: literals convert

    // prefix (a string literal) followed by the number: "page 40".
    static ViewLabel numbered(const char* prefix, uint32_t number);
    static ViewLabel page(uint32_t number) { return numbered("page ", number); }
    static ViewLabel row(uint32_t page, uint16_t slot);
    // This label followed by ", column 'NAME'" (in place of a column name
    // it had). The name must outlive the label and every view carrying it.
    ViewLabel column(const std::string& name) const;

    std::string text() const;

private:
    enum class Kind : uint8_t { Text, Numbered, Row };
    std::string baseText() const;

    Kind kind_ = Kind::Text;
    uint16_t slot_ = 0;
    uint32_t number_ = 0;  // the page of a row
    const char* text_ = "";
    const std::string* column_ = nullptr;
};

}  // namespace jet
