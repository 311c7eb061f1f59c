// Keeping a table's indexes current while its rows change: each row added
// or deleted adds or removes its entry in every real index, in place (see
// write/index_btree.h), within the caller's write transaction.
//
// Added rows' entries wait, up to kWaitingRows rows, and go into each tree
// sorted: entries of nearby keys then reach their leaf one after the other
// (the ten symbols of a run of orders, each at its own place in the tree,
// become ten runs). The checks of a unique index look at the waiting keys
// too, so a row is refused at once as before.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "jet/row_location.h"
#include "jet/table_definition.h"
#include "jet/value.h"
#include "write/index_btree.h"
#include "write/pages.h"

namespace jet::wr {

// Makes the page an index leaf without entries, of the table whose
// definition starts on tablePage (the root of a new, empty index).
void initIndexLeaf(MutablePage page, const FormatLayout& layout, uint32_t tablePage);

class IndexUpdater {
public:
    IndexUpdater(PageAccess& pages, const TableDefinition& table);

    // The entries of a row just stored (values in column order). Raises
    // UsageError when the row breaks a unique index or the primary key,
    // leaves a required index column Null, or holds a text whose sort codes
    // this engine does not know; no index has changed then.
    void add(std::span<const Value> values, RowLocation location);
    // The entries of a row about to be deleted.
    void remove(std::span<const Value> values, RowLocation location);
    // Puts the waiting entries into their trees and writes the index pages
    // that changed.
    void finish();

    static constexpr size_t kWaitingRows = 1024;

private:
    struct Tree {
        const RealIndex* index = nullptr;
        std::string name;
        std::unique_ptr<IndexBTree> pages;  // opened on first use
        // Entries not in the tree yet, the first waitingCount of them (their
        // buffers kept from batch to batch).
        std::vector<std::string> waiting;
        size_t waitingCount = 0;
        // A unique index's waiting keys: a table of their entries' places
        // in waiting (one more; 0: free) under the low half of their hash,
        // by the high half, found by probing on from the hash's slot.
        std::vector<uint64_t> waitingKeys;
        // add(): whether the row gets an entry, and one whose key must stay unique.
        bool adds = false;
        bool keepsUnique = false;
    };

    IndexBTree& open(Tree& tree);
    bool holdsKey(Tree& tree, std::string_view key);
    // The slot of waitingKeys holding the key, or the free one where it goes.
    static size_t keySlot(const Tree& tree, std::string_view key);
    // Enters the key of the waiting entry at place (one more than its index).
    static void rememberKey(Tree& tree, uint32_t place);
    // The waiting entries into their trees, sorted.
    void insertWaiting();
    // The key, then the row's page (3 bytes) and slot, into entry (its
    // buffer reused from row to row).
    void entryInto(const Tree& tree, std::span<const Value> values, RowLocation location, bool forAdding,
                   std::string& entry) const;

    PageAccess& pages_;
    const TableDefinition& table_;
    std::vector<Tree> trees_;
    size_t waitingRows_ = 0;
    struct Waiting {
        uint64_t leading = 0;  // the entry's first eight bytes
        uint32_t at = 0;       // its place in waiting
    };
    std::vector<Waiting> order_;  // insertWaiting(): the waiting entries sorted
    mutable std::vector<uint8_t> keyScratch_;  // reused from key to key
};

}  // namespace jet::wr
