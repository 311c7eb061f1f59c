// Keeping a table's indexes current while its rows change. The entries of
// each real index are read once per write transaction; rows added and
// deleted add and remove their entries; at the end every changed index is
// written again as a tree of full pages in key order: leaves linked by
// their next and previous pages, above them node pages whose entries are
// the last entry of each child and the child's page, up to the root, which
// stays on the page the table definition names. Pages the tree no longer
// needs leave the index's usage map; new ones join it and leave the file's
// free-page map.
#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "jet/row_location.h"
#include "jet/table_definition.h"
#include "jet/value.h"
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
    // this engine does not know; the caller's transaction then rolls back.
    void add(std::span<const Value> values, RowLocation location);
    // The entries of a row about to be deleted.
    void remove(std::span<const Value> values, RowLocation location);
    // Writes every index that changed.
    void finish();

private:
    // The key, then the row's page (3 bytes) and slot; short entries stay
    // inside the string (no allocation), and strings compare bytewise
    // unsigned, the order of the index.
    using Entry = std::string;

    struct Tree {
        const RealIndex* index = nullptr;
        std::string name;
        bool loaded = false;
        bool changed = false;
        std::vector<Entry> entries;      // sorted
        std::deque<Entry> added;  // grows without moving its entries
        // Unique indexes: whether the keys added so far rose one after the
        // other (the common case of a growing number), the last of them,
        // and once they did not, every key added.
        bool addedRising = true;
        std::string_view lastAddedKey;
        std::unordered_set<std::string_view> addedKeys;
        std::set<Entry> removed;
        std::vector<uint32_t> pages;     // the tree's pages as read, root first
    };

    void load(Tree& tree);
    // Whether a unique index already holds the key (among its entries as
    // read, less those removed, or among those added).
    bool holdsKey(Tree& tree, std::string_view key);
    Entry entryFor(Tree& tree, std::span<const Value> values, RowLocation location,
                   bool forAdding) const;
    void write(Tree& tree);

    PageAccess& pages_;
    const TableDefinition& table_;
    std::vector<Tree> trees_;
    mutable std::vector<uint8_t> keyScratch_;  // reused from key to key
};

}  // namespace jet::wr
