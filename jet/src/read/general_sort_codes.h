// The per-character codes of the General sort order (Jet 3 and Jet 4), as
// index keys hold them.
#pragma once

#include <cstdint>

namespace jet {

struct Jet3Code {
    char32_t codePoint;
    uint8_t weight;
    uint8_t secondWeight;  // 0: the character writes one byte
    uint8_t accent;        // 0: no letter (no accent nibble); 2: no accent
};

enum class Jet4CodeKind : uint8_t {
    Weight,   // writes one or two weight bytes and a diacritic byte
    Special,  // writes no weight; its position and weight go to the special part
    Ignored,  // writes nothing at all
};

struct Jet4Code {
    char32_t codePoint;
    Jet4CodeKind kind;
    uint8_t weight;        // the special weight for Special
    uint8_t secondWeight;  // 0: one byte
    uint8_t diacritic;     // 2: none
};

// The code of a character; nullptr when the tables do not know it.
const Jet3Code* jet3Code(char32_t codePoint);
const Jet4Code* jet4Code(char32_t codePoint);

}  // namespace jet
