// Line widths of the processing list from a table of character advances in
// the list's font, drawn without kerning as a Windows list box draws its
// lines: a line of plain ASCII costs one addition per character instead of
// laying the text out; any other line is measured by the font itself.
#pragma once

#include <array>
#include <string_view>

#include "common/list_box.h"

class QWidget;

namespace shiftwell::ui {

class AdvanceMeasurer final : public common::TextMeasurer {
public:
    // Takes kerning out of the widget's font and reads its advances.
    explicit AdvanceMeasurer(QWidget& widget);
    double lineWidth(std::string_view text) const override;

private:
    QWidget& widget_;
    std::array<double, 128> advance_{};
};

}  // namespace shiftwell::ui
