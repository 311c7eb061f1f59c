// One index tree changed in place. An entry is added by descending from
// the root to the leaf where it belongs and inserting it there; a leaf that
// overflows splits (its new pages come from the free-page map and join the
// index's usage map, the sibling links are mended), the parent gets an
// entry for each new page and splits in turn. A node entry is the last
// entry of its child, so an entry that becomes a leaf's last changes the
// entries above it. The root stays on its page: when it splits, its
// entries move to new pages and it becomes the node above them. A page
// that loses its last entry leaves its level's chain, its parent and the
// usage map (the root becomes an empty leaf instead).
//
// Pages are decoded once and kept while the work goes on; past kHeldPages,
// they are written back and the half used longest ago forgotten between
// two changes, so memory stays bounded whatever the size of the index.
// Changes reach the page access at flush() (and trim()).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "write/index_node.h"
#include "write/pages.h"

namespace jet::wr {

class IndexBTree {
public:
    // Decoded pages held before trim() writes them back and forgets the
    // half used longest ago (some 10 MB of 4096-byte pages).
    static constexpr size_t kHeldPages = 2048;

    // usageMap: the index's usage map row pointer (0: none).
    IndexBTree(PageAccess& pages, uint32_t rootPage, uint32_t usageMap, uint32_t tablePage,
               size_t heldPages = kHeldPages);

    // Whether an entry has exactly this key.
    bool holdsKey(std::string_view key);
    void insert(std::string_view entry);
    // Removes the entry; false when the tree does not hold it.
    bool erase(std::string_view entry);
    // The entry whose row pointer this is (a walk along every leaf, for a
    // row whose key cannot be computed as it was stored); empty when none.
    std::string entryOfRow(std::string_view rowPointer);

    // Writes the changed pages.
    void flush();
    // Between two changes: when many pages are held, writes the changed
    // ones and forgets the half used longest ago.
    void trim();

private:
    // The pages from the root down to a leaf, and the position in each node
    // of the entry naming the next page.
    struct Path {
        std::vector<uint32_t> pages;
        std::vector<size_t> slots;
        std::vector<IndexNode*> nodes;  // the decoded pages (they stay put in nodes_)
        uint64_t shape = 0;             // shape_ when taken
    };

    IndexNode& load(uint32_t number);
    void nameTailChild(IndexNode& node);
    // Into last_.
    void descend(std::string_view probe);
    const Path& locate(std::string_view probe);
    // Mends the tree upward from the page at depth after a change to its
    // entries (insertedAt: where an entry went in, when one did;
    // lastChanged: whether its last entry may have changed).
    void settle(const Path& path, size_t depth, size_t insertedAt, bool lastChanged);
    std::vector<size_t> cutsFor(const IndexNode& node, size_t insertedAt) const;
    std::vector<uint32_t> splitOff(IndexNode& node, const std::vector<size_t>& cuts);
    void splitRoot(IndexNode& root, size_t insertedAt);
    void dropPage(const Path& path, size_t depth);
    uint32_t newPage();
    void checkNamesChild(const IndexNode& node, size_t slot);

    PageAccess& pages_;
    uint32_t rootPage_;
    uint32_t usageMap_;
    uint32_t tablePage_;
    size_t capacity_;
    size_t heldPages_;
    struct Held {
        IndexNode node;
        uint64_t used = 0;  // clock_ when last loaded
    };
    std::unordered_map<uint32_t, Held> nodes_;
    uint64_t clock_ = 0;
    std::vector<uint32_t> spare_;
    // The path last taken and a few before it; valid while shape_ stays
    // as it was when they were taken (pages split, leave the tree or are
    // forgotten: it counts up).
    Path last_;
    std::array<Path, 15> earlier_;
    size_t nextEarlier_ = 0;  // the one the next descent replaces
    uint64_t shape_ = 1;
    std::string scratch_;  // an entry for a parent, kept from change to change
    // Where the last entry went in, while shape_ stays as it was then.
    const IndexNode* insertedLeaf_ = nullptr;
    size_t insertedAt_ = 0;
    uint64_t insertedShape_ = 0;
    // Whether the last entry went in right after the one before it, and
    // that one.
    bool inOrder_ = false;
    std::string lastInserted_;
};

}  // namespace jet::wr
