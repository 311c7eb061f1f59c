// One index page as the writer changes it: decoded into whole entries
// (each with the prefix its page shares put back), changed in memory, and
// encoded again with the page's shared prefix and entry bitmap worked out
// for that page alone.
//
// An entry is its key, then the row pointer (page in 3 bytes and slot); on
// a node page the child page (4 bytes) follows. Entries compare bytewise
// unsigned, the order of the index; on node pages the child page takes no
// part in the order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "jet/format.h"
#include "write/index_entries.h"
#include "write/pages.h"

namespace jet::wr {

struct IndexNode {
    uint32_t number = 0;
    bool leaf = true;
    uint8_t level = 0;  // 0 on a leaf, one more than its children on a node
    uint32_t prev = 0;
    uint32_t next = 0;
    // As read: the last child, which no entry of the page names (0 on a
    // leaf, and on the nodes of older files of ours that named every
    // child). Held in memory, the last child has an entry like the others;
    // writeIndexNode gives it back to the tail.
    uint32_t tail = 0;
    IndexEntries entries;
    bool changed = false;
};

// The part of an entry that orders it (a node entry without its child page).
std::string_view orderedPart(const IndexNode& node, std::string_view entry);
// The first entry of the node not ordered before the probe (size() when none).
size_t lowerBound(const IndexNode& node, std::string_view probe);
// The same when the entry at 'after' is known to be before the probe:
// looked for in steps that double from there (entries that arrive sorted
// go in a little after one another).
size_t lowerBoundAfter(const IndexNode& node, std::string_view probe, size_t after);
// The child page a node entry names.
uint32_t childOf(std::string_view entry);
// The entry a node holds for the child: the child's last entry, ending
// with the child's page. The child holds at least one entry.
std::string entryAbove(const IndexNode& child);
void entryAboveInto(const IndexNode& child, std::string& entry);

// Bytes of a page's entry area.
size_t indexEntryCapacity(const FormatLayout& layout);
// The bytes the entries [first, end) of the node take stored on one page:
// each after the first leaves out the prefix that the first and the last
// share (at most what the page's prefix length field holds).
size_t storedSize(const IndexNode& node, size_t first, size_t end, const FormatLayout& layout);
size_t storedSize(const IndexNode& node, const FormatLayout& layout);

// Raises FormatError unless the page is an index page that decodes.
IndexNode readIndexNode(PageAccess& pages, uint32_t number);
// Writes the node onto its page, owned by the table whose definition
// starts on tablePage.
void writeIndexNode(PageAccess& pages, const IndexNode& node, uint32_t tablePage);

}  // namespace jet::wr
