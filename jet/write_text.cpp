#include "jet/write_text.h"

namespace jet::wr {

bool utf8ToUtf16(std::string_view utf8, std::u16string& out) {
    out.clear();
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        uint8_t lead = static_cast<uint8_t>(utf8[i]);
        uint32_t cp;
        size_t extra;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            cp = lead & 0x1F;
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            cp = lead & 0x0F;
            extra = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            cp = lead & 0x07;
            extra = 3;
        } else {
            return false;
        }
        if (i + extra >= utf8.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            uint8_t next = static_cast<uint8_t>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        static constexpr uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += extra + 1;
    }
    return true;
}

void appendEncodedText(const std::u16string& text, bool compressible, std::vector<uint8_t>& out) {
    bool oneByte = compressible && text.size() > 2;
    for (char16_t c : text) {
        if (c == 0 || c > 0xFF) {
            oneByte = false;
            break;
        }
    }
    if (oneByte) {
        out.push_back(0xFF);
        out.push_back(0xFE);
        for (char16_t c : text) out.push_back(static_cast<uint8_t>(c));
        return;
    }
    for (char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
}

std::vector<uint8_t> encodeText(const std::u16string& text, bool compressible) {
    std::vector<uint8_t> out;
    out.reserve(text.size() * 2 + 2);
    appendEncodedText(text, compressible, out);
    return out;
}

std::vector<uint8_t> encodeName(std::string_view utf8) {
    std::u16string units;
    if (!utf8ToUtf16(utf8, units)) units.clear();
    return encodeText(units, false);
}

}  // namespace jet::wr
