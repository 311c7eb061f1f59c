/*
 * Checks that stop through invariantBroken when an index page breaks a rule of the tree: entries
 * out of order, a node entry that differs from its child's last entry, entries too big for a page,
 * or a cut whose pieces do not each fit. Each body sits under if constexpr (kCheckInvariants), so
 * with the checks off the calls compile to nothing. Each message names the routine given by the
 * caller and the page as a leaf or node with its number.
 */
#include "write/index_invariants.h"

#include <string>

#include "write/invariant.h"

namespace jet::wr {

namespace {

std::string pageName(const IndexNode& node) {
    return (node.leaf ? "leaf page " : "node page ") + std::to_string(node.number);
}

}  // namespace

void checkEntryOrder(std::string_view routine, const IndexNode& node, size_t first, size_t end) {
    if constexpr (kCheckInvariants) {
        if (first > end || end > node.entries.size()) {
            invariantBroken(routine, "entries " + std::to_string(first) + " to " + std::to_string(end) + " of " +
                                         pageName(node) + " do not lie within its " +
                                         std::to_string(node.entries.size()) + " entries");
        }
        // Equal neighbours pass, because only an entry strictly before the one ahead of it fails.
        // With fewer than two entries in range, nothing is compared.
        for (size_t i = first + 1; i < end; ++i) {
            if (bytesBefore(orderedPart(node, node.entries[i]), orderedPart(node, node.entries[i - 1]))) {
                invariantBroken(routine, "entry " + std::to_string(i) + " of " + pageName(node) +
                                             " comes before the entry ahead of it");
            }
        }
    }
}

void checkNodeEntry(std::string_view routine, const IndexNode& node, size_t at, const IndexNode& child) {
    if constexpr (kCheckInvariants) {
        const std::string_view entry = node.entries[at];
        // This fails in four cases: the node is a leaf, the entry points to another page, the
        // child is empty, or the ordered part differs from that of the child's last entry.
        if (node.leaf || childOf(entry) != child.number || child.entries.size() == 0 ||
            orderedPart(node, entry) != orderedPart(child, child.entries.back())) {
            invariantBroken(routine, "entry " + std::to_string(at) + " of " + pageName(node) +
                                         " is not the last entry of " + pageName(child));
        }
    }
}

void checkFitsPage(std::string_view routine, const IndexNode& node, const FormatLayout& layout) {
    if constexpr (kCheckInvariants) {
        const size_t stored = storedSize(node, layout);
        const size_t capacity = indexEntryCapacity(layout);
        if (stored > capacity) {
            invariantBroken(routine, "the entries of " + pageName(node) + " take " + std::to_string(stored) +
                                         " bytes, more than the " + std::to_string(capacity) + " of a page");
        }
    }
}

void checkCuts(std::string_view routine, const IndexNode& node, const std::vector<size_t>& cuts,
               const FormatLayout& layout) {
    if constexpr (kCheckInvariants) {
        const size_t count = node.entries.size();
        if (cuts.empty()) invariantBroken(routine, pageName(node) + " overflows and is not cut");
        const size_t capacity = indexEntryCapacity(layout);
        size_t first = 0;
        // The cuts split the entries into one piece more than there are cuts, each from the last
        // cut to the next and the last up to count. For example, 10 entries cut at {4, 7} give
        // 0–4, 4–7 and 7–10, and each must fit a page. A cut at 0, at count, or not above the one
        // before makes an empty piece and fails.
        for (size_t c = 0; c <= cuts.size(); ++c) {
            const size_t end = c < cuts.size() ? cuts[c] : count;
            if (end <= first || end > count) {
                invariantBroken(routine, "cut " + std::to_string(c) + " of " + pageName(node) + " at entry " +
                                             std::to_string(end) + " does not lie after " + std::to_string(first) +
                                             " and within its " + std::to_string(count) + " entries");
            }
            const size_t stored = storedSize(node, first, end, layout);
            if (stored > capacity) {
                invariantBroken(routine, "entries " + std::to_string(first) + " to " + std::to_string(end) +
                                             " of " + pageName(node) + " take " + std::to_string(stored) +
                                             " bytes, more than the " + std::to_string(capacity) + " of a page");
            }
            first = end;
        }
    }
}

}  // namespace jet::wr
