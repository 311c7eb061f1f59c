// The index writer's invariants over the entries of a page (see
// write/invariant.h): in the sanitizer and fuzzing builds each stops the
// process with the routine given and what is broken; in the release build
// they do nothing. What a damaged file can bring (entries out of order,
// an entry longer than a page) is refused with a FormatError when a page
// is decoded (readIndexNode), so that none of these breaks on a file's
// account.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "jet/format.h"
#include "write/index_node.h"

namespace jet::wr {

// The entries [first, end) of the node are in the index's order: none
// before the one ahead of it.
void checkEntryOrder(std::string_view routine, const IndexNode& node, size_t first, size_t end);
// The node's entry at that position names the child and holds the child's
// last entry (the child holds entries).
void checkNodeEntry(std::string_view routine, const IndexNode& node, size_t at, const IndexNode& child);
// The node's entries, stored, fit its page.
void checkFitsPage(std::string_view routine, const IndexNode& node, const FormatLayout& layout);
// The places where an overflowing page is cut: rising, each inside its
// entries (not at 0), and every piece fits a page.
void checkCuts(std::string_view routine, const IndexNode& node, const std::vector<size_t>& cuts,
               const FormatLayout& layout);

}  // namespace jet::wr
