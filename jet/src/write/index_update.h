// Keeping a table's indexes current while its rows change: each row added
// or deleted adds or removes its entry in every real index, in place (see
// write/index_btree.h), within the caller's write transaction.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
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
    // Writes the index pages that changed.
    void finish();

private:
    struct Tree {
        const RealIndex* index = nullptr;
        std::string name;
        std::unique_ptr<IndexBTree> pages;  // opened on first use
    };

    IndexBTree& open(Tree& tree);
    // The key, then the row's page (3 bytes) and slot, into entry (its
    // buffer reused from row to row).
    void entryInto(const Tree& tree, std::span<const Value> values, RowLocation location, bool forAdding,
                   std::string& entry) const;

    PageAccess& pages_;
    const TableDefinition& table_;
    std::vector<Tree> trees_;
    std::vector<std::string> pending_;  // add(): the entries of the row, by tree
    mutable std::vector<uint8_t> keyScratch_;  // reused from key to key
};

}  // namespace jet::wr
