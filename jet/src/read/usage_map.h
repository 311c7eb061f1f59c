// Usage maps: the set of pages a table owns, kept as a bitmap in a row
// (inline: a first page and the bits; indirect: pages holding the bits).
#pragma once

#include <cstdint>
#include <vector>

#include "jet/format.h"

namespace jet {

class PageFile;

// The page numbers the map at that row pointer marks, ascending. Raises
// FormatError for an unknown map kind or a page number past the file's end.
std::vector<uint32_t> readUsageMap(PageFile& file, const FormatLayout& layout,
                                   uint32_t rowPointer);

}  // namespace jet
