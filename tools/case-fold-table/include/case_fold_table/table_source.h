// The source text of the case-folding table that both builds of the
// platform layer compile in (platform/src/case_fold_table.cpp).
#pragma once

#include <string>

namespace case_fold_table {

// The simple case folding of one code point, one letter for one letter, as
// names are compared without regard to case: utf8proc's folding where it
// is one letter; where it is several, the letter's lower case ("ẞ" -> "ß",
// "ᾈ" -> "ᾀ"), or the letter itself when that lower case is plain ASCII
// (the Turkic "İ" is not an "i").
char32_t simpleFold(char32_t c);

// The whole .cpp text: every code point whose folding differs from it.
std::string tableSource();

}  // namespace case_fold_table
