#include "read/text_index_key.h"

#include <utf8proc.h>

#include "read/general_sort_codes.h"

namespace jet {

namespace {

constexpr uint16_t kGeneralSortOrder = 1033;

// The code points of the text without its trailing blanks, which keys leave out.
std::u32string keyCharacters(std::string_view text, bool& exact) {
    std::u32string characters;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    utf8proc_ssize_t at = 0;
    const auto size = static_cast<utf8proc_ssize_t>(text.size());
    while (at < size) {
        utf8proc_int32_t codePoint = 0;
        const utf8proc_ssize_t length = utf8proc_iterate(bytes + at, size - at, &codePoint);
        if (length <= 0) {
            exact = false;
            break;
        }
        characters.push_back(static_cast<char32_t>(codePoint));
        at += length;
    }
    while (!characters.empty() && characters.back() == U' ') {
        characters.pop_back();
    }
    return characters;
}

// Jet 3: the weights, then the accents as nibbles (one per weight byte of a
// letter, 2 for none, trailing 2s left out) between a leading and a closing
// 0 nibble, padded to a whole byte.
void appendJet3Key(std::vector<uint8_t>& key, const std::u32string& characters, bool& exact) {
    constexpr uint8_t kFirstLetterWeight = 0x60;
    constexpr uint8_t kNoAccent = 2;
    std::vector<uint8_t> nibbles{0};
    for (char32_t c : characters) {
        const Jet3Code* code = jet3Code(c);
        if (code == nullptr) {
            exact = false;
            continue;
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
    }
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
void appendJet4Key(std::vector<uint8_t>& key, const std::u32string& characters, bool& exact) {
    constexpr uint8_t kPartEnd = 0x01;
    constexpr uint8_t kNoDiacritic = 0x02;
    constexpr uint8_t kSpecialScript = 0x06;
    constexpr uint8_t kKeyEnd = 0x00;
    std::vector<uint8_t> diacritics;
    std::vector<uint8_t> specials;
    uint32_t weighted = 0;
    for (char32_t c : characters) {
        const Jet4Code* code = jet4Code(c);
        if (code == nullptr) {
            exact = false;
            continue;
        }
        switch (code->kind) {
            case Jet4CodeKind::Ignored: break;
            case Jet4CodeKind::Special: {
                const uint32_t position = 0x8000 | (7 + 4 * weighted);
                specials.insert(specials.end(), {static_cast<uint8_t>(position >> 8),
                                                 static_cast<uint8_t>(position), kSpecialScript,
                                                 code->weight});
                break;
            }
            case Jet4CodeKind::Weight:
                key.push_back(code->weight);
                if (code->secondWeight != 0) key.push_back(code->secondWeight);
                diacritics.push_back(code->diacritic);
                ++weighted;
                break;
        }
    }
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
    bool exact = column.sortOrder == kGeneralSortOrder;
    const std::u32string characters = keyCharacters(text, exact);
    if (version == JetVersion::Jet3) {
        appendJet3Key(key, characters, exact);
    } else {
        appendJet4Key(key, characters, exact);
    }
    return exact;
}

}  // namespace jet
