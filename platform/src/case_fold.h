// Unicode simple case folding of single letters, from a table generated
// once (tools/case-fold-table) and compiled into both builds, so that
// names compare alike over Linux and on Windows.
//
// Where ours and Windows' own comparison of file names can differ: Windows
// upper-cases each UTF-16 unit through the volume's upcase table (NTFS keeps
// one written when the volume was formatted; Wine uses its own Unicode
// tables). So (1) letters beyond the Basic Multilingual Plane (Deseret,
// Adlam...) never match across case there, while they fold here; (2) letters
// that fold onto an ASCII one without being its case pair - the Kelvin sign
// U+212A and "k", the Angstrom sign U+212B and "å", the long s U+017F and
// "s" - are one name here, and two on many Windows volumes; (3) letters
// added to Unicode after the volume's table was written fold here only.
// The file system has the last word on Windows: lookups there go to the
// system, and this folding only sorts names and matches wildcards.
#pragma once

#include <cstddef>

namespace platform::detail {

struct CaseFold {
    char32_t from;
    char32_t to;
};
extern const CaseFold kCaseFolds[];
extern const std::size_t kCaseFoldCount;

// The folding of one code point; the code point itself when it has none.
char32_t simpleCaseFold(char32_t c);

}  // namespace platform::detail
