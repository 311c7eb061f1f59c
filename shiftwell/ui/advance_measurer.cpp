/*
 * Measures list lines without laying text out: the constructor turns kerning off in the widget's
 * font and stores the advance of each printable ASCII character (32 to 126). lineWidth adds up
 * those advances. A line containing any other byte is measured whole by the font metrics instead.
 */
#include "advance_measurer.h"

#include <QFontMetricsF>
#include <QWidget>

namespace shiftwell::ui {

// The unkerned font is written back to the widget, so the text it draws matches widths that are
// plain sums of single advances.
AdvanceMeasurer::AdvanceMeasurer(QWidget& widget) : widget_(widget) {
    QFont font = widget.font();
    font.setKerning(false);
    widget.setFont(font);
    const QFontMetricsF metrics(font);
    for (int c = 32; c < 127; ++c) {
        advance_[static_cast<std::size_t>(c)] = metrics.horizontalAdvance(QChar(c));
    }
}

double AdvanceMeasurer::lineWidth(std::string_view text) const {
    double width = 0;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        // Entries 0 to 31 and 127 are never filled. Any such byte, or a UTF-8 byte of 128 or more,
        // sends the whole line to QFontMetricsF, decoded as UTF-8.
        if (code < 32 || code > 126) {
            return QFontMetricsF(widget_.font())
                .horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        }
        width += advance_[code];
    }
    return width;
}

}  // namespace shiftwell::ui
