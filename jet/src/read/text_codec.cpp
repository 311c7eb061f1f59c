/*
 * Converts between UTF-8 and the UTF-16LE text of Jet 4 files, including the compressed form
 * marked by FF FE. When decoding, every code unit passes through Utf16Decoder, which pairs
 * surrogates and writes UTF-8 via appendUtf8, turning unpaired surrogates into U+FFFD. Runs of
 * ASCII in compressed text bypass the decoder in bulk. Encoding first turns UTF-8 into UTF-16
 * units, strictly or with replacement. appendJet4Text then picks the one-byte compressed form, the
 * form with mode switches, or plain UTF-16LE.
 */
#include "read/text_codec.h"

#include <optional>

namespace jet {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

}  // namespace

void appendUtf8(std::string& out, uint32_t cp) {
    // Values past U+10FFFF and lone surrogate values are replaced, so the four-byte branch never
    // gets a code point above U+10FFFF.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = kReplacement;
    }
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // Example: U+00E9 gives 0xC0|0x03 = C3 and 0x80|0x29 = A9.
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


namespace {

// Decodes UTF-16 code units one at a time, pairing surrogates.
class Utf16Decoder {
public:
    explicit Utf16Decoder(std::string& out) : out_(out) {}
    void unit(uint16_t u) {
        // A waiting high surrogate needs a low one next. D83D then DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = U+1F600. Any other unit flushes the high surrogate as U+FFFD and is then
        // handled on its own below.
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
        // ASCII can never complete a pending high surrogate, so it is flushed as U+FFFD before the
        // bulk append.
        if (pendingHigh_ != 0) {
            appendUtf8(out_, kReplacement);
            pendingHigh_ = 0;
        }
        out_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // Must be called after the last unit; otherwise a trailing high surrogate would vanish without
    // a replacement.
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
    // The i + 1 < size test stops before an odd last byte, which is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        decoder.unit(static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    decoder.finish();
}

// The length of the run of bytes 0x01 to 0x7F from the start.
size_t asciiRun(std::span<const uint8_t> bytes) {
    size_t n = 0;
    // Stops at 0x00 because in compressed text that byte is a mode switch. It also stops at 0x80
    // and above, because those need two UTF-8 bytes and go through the decoder.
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
    // Text without the FF FE mark, or from a column that cannot be compressed, is plain UTF-16LE
    // from byte 0.
    if (!mayBeCompressed || bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE) {
        appendUtf16(bytes, out);
        return;
    }
    Utf16Decoder decoder(out);
    // Compressed text starts in one-byte mode after the mark. Example: FF FE 41 00 3E 04 decodes
    // to 'A', a switch to pairs, then U+043E.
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
                // A byte 0x80 to 0xFF in one-byte mode is the code point of the same value, U+0080
                // to U+00FF.
                decoder.unit(bytes[i]);
                ++i;
            }
        } else if (i + 1 < bytes.size()) {
            decoder.unit(static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
            i += 2;
        } else {
            // In pair mode a single remaining byte cannot form a unit and is dropped.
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

namespace {

// The code point of the UTF-8 sequence at text[i], advancing i past it;
// nothing (i past the bad byte) for a sequence that is not valid UTF-8:
// a stray or missing continuation byte, an overlong form, a surrogate, a
// value past U+10FFFF.
std::optional<uint32_t> nextCodePoint(std::string_view text, size_t& i) {
    // The caller keeps i < text.size(). A lead byte that starts no sequence returns nothing with i
    // already past it.
    auto lead = static_cast<uint8_t>(text[i++]);
    if (lead < 0x80) return lead;
    uint32_t cp;
    size_t extra;
    if ((lead & 0xE0) == 0xC0) {
        cp = lead & 0x1F;
        extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        cp = lead & 0x0F;
        extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        cp = lead & 0x07;
        extra = 3;
    } else {
        return std::nullopt;
    }
    for (size_t k = 0; k < extra; ++k, ++i) {
        // On a missing continuation byte, i stays on that byte, so the next call decodes it as the
        // start of a new sequence.
        if (i >= text.size() || (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (static_cast<uint8_t>(text[i]) & 0x3F);
    }
    static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // kSmallest, indexed by extra, rejects overlong forms: C0 80 decodes to 0, which is below
    // 0x80.
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    return cp;
}

void appendUnits(std::u16string& out, uint32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        // Example: U+1F600 minus 0x10000 is 0xF600, giving D800 + 0x3D = D83D and DC00 + 0x200 =
        // DE00.
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

constexpr uint8_t kModeSwitch = 0x00;  // switches a compressed text between its two modes

bool fitsOneByte(char16_t unit) { return unit >= 0x01 && unit <= 0xFF; }

// The compressed form in one-byte mode only; every unit fits one byte.
void appendCompressed(std::u16string_view units, std::vector<uint8_t>& out) {
    out.push_back(0xFF);
    out.push_back(0xFE);
    // Each unit is truncated to its low byte; the callers pass only units that fitsOneByte
    // accepts.
    for (char16_t unit : units) out.push_back(static_cast<uint8_t>(unit));
}

// The compressed form that switches to UTF-16 pairs and back where needed.
// A pair whose first byte is 0x00 would read as a switch: such a unit (and
// U+0000) cannot be written this way.
bool appendCompressedWithSwitches(std::u16string_view units, std::vector<uint8_t>& out) {
    const size_t before = out.size();
    out.push_back(0xFF);
    out.push_back(0xFE);
    bool oneByte = true;
    for (char16_t unit : units) {
        // Writes a 0x00 switch before each change of mode. Example: 'A', U+043E gives FF FE 41 00
        // 3E 04.
        if (fitsOneByte(unit) != oneByte) {
            out.push_back(kModeSwitch);
            oneByte = !oneByte;
        }
        if (oneByte) {
            out.push_back(static_cast<uint8_t>(unit));
        } else if ((unit & 0xFF) == 0) {
            out.resize(before);
            return false;
        } else {
            out.push_back(static_cast<uint8_t>(unit));
            out.push_back(static_cast<uint8_t>(unit >> 8));
        }
    }
    return true;
}

}  // namespace

bool utf8ToUtf16Units(std::string_view utf8, std::u16string& out) {
    out.clear();
    // Each UTF-8 byte yields at most one UTF-16 unit, so this reserve is enough.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        std::optional<uint32_t> cp = nextCodePoint(utf8, i);
        if (!cp) return false;
        appendUnits(out, *cp);
    }
    return true;
}

std::vector<uint8_t> utf8ToUtf16(std::string_view text) {
    std::u16string units;
    units.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) appendUnits(units, nextCodePoint(text, i).value_or(kReplacement));
    std::vector<uint8_t> out;
    out.reserve(units.size() * 2);
    for (char16_t unit : units) {
        out.push_back(static_cast<uint8_t>(unit));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return out;
}

bool appendJet4Text(std::u16string_view units, bool compressible, bool markCounts, size_t maxCompressedBytes,
                    std::vector<uint8_t>& out) {
    if (compressible) {
        // Needs more than two units, and the units plus the two mark bytes within the limit.
        // Example: "abc" with a limit of 5 gives FF FE 61 62 63.
        bool oneByte = units.size() > 2 && units.size() + 2 <= maxCompressedBytes;
        for (char16_t unit : units) oneByte = oneByte && fitsOneByte(unit);
        if (oneByte) {
            appendCompressed(units, out);
            return true;
        }
    }
    // Plain UTF-16 beginning with FF FE would read as compressed text.
    if (markCounts && !units.empty() && units.front() == 0xFEFF) return appendCompressedWithSwitches(units, out);
    for (char16_t unit : units) {
        out.push_back(static_cast<uint8_t>(unit));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return true;
}

}  // namespace jet
