#include "read/text_index_key.h"

#include <array>
#include <string>

#include "read/general_sort_codes.h"
#include "read/utf8.h"

namespace jet {

namespace {

// Calls each(codePoint) for the code points of the text but its trailing
// blanks, which keys leave out (blanks are held back until a character
// follows them); ASCII without a call to the decoder. A text that does not
// decode ends where it stops decoding, and the key is not exact.
template <typename Each>
void forEachKeyCharacter(std::string_view text, bool& exact, Each each) {
    size_t blanks = 0;
    size_t at = 0;
    while (at < text.size()) {
        char32_t codePoint = static_cast<unsigned char>(text[at]);
        size_t length = 1;
        if (codePoint >= 0x80) {
            length = utf8::decode(text, at, codePoint);
            if (length == 0) {
                exact = false;
                return;
            }
        }
        at += length;
        if (codePoint == U' ') {
            ++blanks;
            continue;
        }
        for (; blanks > 0; --blanks) each(U' ');
        each(static_cast<char32_t>(codePoint));
    }
}

// The Jet 4 code of a character, ASCII from a table built once.
const Jet4Code* jet4CodeOf(char32_t c) {
    static const std::array<const Jet4Code*, 128> ascii = [] {
        std::array<const Jet4Code*, 128> codes{};
        for (char32_t at = 0; at < codes.size(); ++at) codes[at] = jet4Code(at);
        return codes;
    }();
    return c < ascii.size() ? ascii[c] : jet4Code(c);
}

// Jet 3: the weights, then the accents as nibbles (one per weight byte of a
// letter, 2 for none, trailing 2s left out) between a leading and a closing
// 0 nibble, padded to a whole byte.
void appendJet3Key(std::vector<uint8_t>& key, std::string_view text, bool& exact) {
    constexpr uint8_t kFirstLetterWeight = 0x60;
    constexpr uint8_t kNoAccent = 2;
    std::vector<uint8_t> nibbles{0};
    forEachKeyCharacter(text, exact, [&](char32_t c) {
        const Jet3Code* code = jet3Code(c);
        if (code == nullptr) {
            exact = false;
            return;
        }
        uint8_t accent = code->accent != 0 ? code->accent : kNoAccent;
        for (uint8_t weight : {code->weight, code->secondWeight}) {
            if (weight == 0) continue;
            key.push_back(weight);
            if (weight >= kFirstLetterWeight) {
                nibbles.push_back(accent);
                accent = kNoAccent;
            }
        }
    });
    while (nibbles.size() > 1 && nibbles.back() == kNoAccent) {
        nibbles.pop_back();
    }
    nibbles.push_back(0);
    if (nibbles.size() % 2 != 0) {
        nibbles.push_back(0);
    }
    for (size_t i = 0; i < nibbles.size(); i += 2) {
        key.push_back(static_cast<uint8_t>(nibbles[i] << 4 | nibbles[i + 1]));
    }
}

// Jet 4: the weights, 01, the diacritics (one per character that wrote
// weights, 02 for none, trailing 02s left out); when there are special
// characters, 01, two empty parts (case and width, each closed by 01) and
// per special character its position (0x8000 | 7 + 4 * the characters
// before it that wrote weights, most significant byte first), 06 and its
// weight; then 00.
//
// The diacritics and special characters gather in strings: a short text's
// fit in the strings themselves, with no allocation.
void appendJet4Key(std::vector<uint8_t>& key, std::string_view text, bool& exact) {
    constexpr char kPartEnd = 0x01;
    constexpr char kNoDiacritic = 0x02;
    constexpr char kSpecialScript = 0x06;
    constexpr uint8_t kKeyEnd = 0x00;
    std::string diacritics;
    std::string specials;
    uint32_t weighted = 0;
    forEachKeyCharacter(text, exact, [&](char32_t c) {
        const Jet4Code* code = jet4CodeOf(c);
        if (code == nullptr) {
            exact = false;
            return;
        }
        switch (code->kind) {
            case Jet4CodeKind::Ignored: break;
            case Jet4CodeKind::Special: {
                const uint32_t position = 0x8000 | (7 + 4 * weighted);
                specials += static_cast<char>(position >> 8);
                specials += static_cast<char>(position);
                specials += kSpecialScript;
                specials += static_cast<char>(code->weight);
                break;
            }
            case Jet4CodeKind::Weight:
                key.push_back(code->weight);
                if (code->secondWeight != 0) key.push_back(code->secondWeight);
                diacritics += static_cast<char>(code->diacritic);
                ++weighted;
                break;
        }
    });
    while (!diacritics.empty() && diacritics.back() == kNoDiacritic) {
        diacritics.pop_back();
    }
    key.push_back(kPartEnd);
    key.insert(key.end(), diacritics.begin(), diacritics.end());
    if (!specials.empty()) {
        key.insert(key.end(), {kPartEnd, kPartEnd, kPartEnd});
        key.insert(key.end(), specials.begin(), specials.end());
    }
    key.push_back(kKeyEnd);
}

}  // namespace

bool appendTextKey(std::vector<uint8_t>& key, std::string_view text, const Column& column,
                   JetVersion version) {
    bool exact = column.sortOrder == sort_order::kGeneral;
    if (version == JetVersion::Jet3) {
        appendJet3Key(key, text, exact);
    } else {
        appendJet4Key(key, text, exact);
    }
    return exact;
}

}  // namespace jet
