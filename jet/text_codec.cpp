#include "jet/text_codec.h"

#include <array>

namespace jet {

namespace {

constexpr std::array<uint16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

constexpr uint32_t kReplacement = 0xFFFD;

}  // namespace

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = kReplacement;
    }
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void cp1252ToUtf8(std::span<const uint8_t> bytes, std::string& out) {
    out.clear();
    for (uint8_t b : bytes) {
        if (b >= 0x80 && b < 0xA0) {
            appendUtf8(out, kCp1252High[b - 0x80]);
        } else {
            appendUtf8(out, b);
        }
    }
}

std::string cp1252ToUtf8(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    cp1252ToUtf8(bytes, out);
    return out;
}

namespace {

// Decodes UTF-16 code units one at a time, pairing surrogates.
class Utf16Decoder {
public:
    explicit Utf16Decoder(std::string& out) : out_(out) {}
    void unit(uint16_t u) {
        if (pendingHigh_ != 0) {
            if (u >= 0xDC00 && u <= 0xDFFF) {
                appendUtf8(out_, 0x10000 + ((uint32_t{pendingHigh_} - 0xD800) << 10) +
                                     (uint32_t{u} - 0xDC00));
                pendingHigh_ = 0;
                return;
            }
            appendUtf8(out_, kReplacement);
            pendingHigh_ = 0;
        }
        if (u >= 0xD800 && u <= 0xDBFF) {
            pendingHigh_ = u;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            appendUtf8(out_, kReplacement);
        } else {
            appendUtf8(out_, u);
        }
    }
    // Characters below 0x80 (none of them a surrogate), appended as they are.
    void ascii(std::span<const uint8_t> bytes) {
        if (pendingHigh_ != 0) {
            appendUtf8(out_, kReplacement);
            pendingHigh_ = 0;
        }
        out_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    void finish() {
        if (pendingHigh_ != 0) {
            appendUtf8(out_, kReplacement);
            pendingHigh_ = 0;
        }
    }

private:
    std::string& out_;
    uint16_t pendingHigh_ = 0;
};

}  // namespace

namespace {

void appendUtf16(std::span<const uint8_t> bytes, std::string& out) {
    Utf16Decoder decoder(out);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        decoder.unit(static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    decoder.finish();
}

// The length of the run of bytes 0x01 to 0x7F from the start.
size_t asciiRun(std::span<const uint8_t> bytes) {
    size_t n = 0;
    while (n < bytes.size() && bytes[n] != 0x00 && bytes[n] < 0x80) {
        ++n;
    }
    return n;
}

}  // namespace

std::string utf16ToUtf8(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() / 2);
    appendUtf16(bytes, out);
    return out;
}

void jet4TextToUtf8(std::span<const uint8_t> bytes, bool mayBeCompressed, std::string& out) {
    out.clear();
    if (!mayBeCompressed || bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE) {
        appendUtf16(bytes, out);
        return;
    }
    Utf16Decoder decoder(out);
    bool compressed = true;
    size_t i = 2;
    while (i < bytes.size()) {
        if (bytes[i] == 0x00) {
            compressed = !compressed;
            ++i;
        } else if (compressed) {
            if (size_t run = asciiRun(bytes.subspan(i)); run > 0) {
                decoder.ascii(bytes.subspan(i, run));
                i += run;
            } else {
                decoder.unit(bytes[i]);
                ++i;
            }
        } else if (i + 1 < bytes.size()) {
            decoder.unit(static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
            i += 2;
        } else {
            break;  // odd last byte
        }
    }
    decoder.finish();
}

std::string jet4TextToUtf8(std::span<const uint8_t> bytes, bool mayBeCompressed) {
    std::string out;
    out.reserve(bytes.size());
    jet4TextToUtf8(bytes, mayBeCompressed, out);
    return out;
}

std::vector<uint8_t> utf8ToUtf16(std::string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() * 2);
    auto put = [&out](uint32_t unit) {
        out.push_back(static_cast<uint8_t>(unit));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    };
    size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<uint8_t>(text[i]);
        uint32_t cp = kReplacement;
        size_t extra = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        }
        ++i;
        bool valid = b < 0x80 || extra > 0;
        for (size_t k = 0; k < extra; ++k, ++i) {
            if (i >= text.size() || (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (static_cast<uint8_t>(text[i]) & 0x3F);
        }
        if (!valid || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            cp = kReplacement;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

}  // namespace jet
