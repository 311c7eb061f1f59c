#include "write/index_btree.h"

#include <algorithm>
#include <iterator>

#include "jet/error.h"
#include "read/index_tree.h"
#include "write/index_invariants.h"
#include "write/usage_map.h"

namespace jet::wr {

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);
// Deeper than any tree of a file's pages: a loop.
constexpr size_t kMaxDepth = 64;

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

IndexBTree::IndexBTree(PageAccess& pages, uint32_t rootPage, uint32_t usageMap, uint32_t tablePage,
                       size_t heldPages)
    : pages_(pages), rootPage_(rootPage), usageMap_(usageMap), tablePage_(tablePage),
      capacity_(indexEntryCapacity(pages.layout())), heldPages_(heldPages) {}

IndexNode& IndexBTree::load(uint32_t number) {
    if (auto found = nodes_.find(number); found != nodes_.end()) {
        found->second.used = ++clock_;
        return found->second.node;
    }
    if (number == 0 || number >= pages_.pageCount()) {
        throw FormatError("index page " + std::to_string(number) + " lies past the file's end (" +
                          std::to_string(pages_.pageCount()) + " pages)");
    }
    IndexNode& node = nodes_.emplace(number, Held{readIndexNode(pages_, number), ++clock_}).first->second.node;
    if (!node.leaf && node.tail != 0) nameTailChild(node);
    return node;
}

// A node names its last child by its tail page, with no entry (as Access
// writes nodes; older files of ours named every child by an entry and left
// the tail 0). Held in memory, every child has its entry; writeIndexNode
// gives the last child back to the tail, so a node loaded and left alone
// is written as it was read: it is not marked changed here.
void IndexBTree::nameTailChild(IndexNode& node) {
    ++shape_;
    const uint32_t tail = node.tail;
    node.tail = 0;
    if (!node.entries.empty() && childOf(node.entries.back()) == tail) return;
    if (tail == node.number) {
        throw FormatError("index node page " + std::to_string(tail) + " names itself as its tail page");
    }
    const IndexNode& child = load(tail);
    if (child.entries.empty()) {
        throw UsageError("index node page " + std::to_string(node.number) + " ends with page " +
                         std::to_string(tail) + ", which holds no entry: an index this engine cannot change");
    }
    std::string entry = entryAbove(child);
    if (!node.entries.empty() && bytesBefore(orderedPart(node, entry), orderedPart(node, node.entries.back()))) {
        throw FormatError("index node page " + std::to_string(node.number) + ": its tail page " +
                          std::to_string(tail) + " ends before the page its last entry names");
    }
    node.entries.push_back(entry);
}

void IndexBTree::descend(std::string_view probe) {
    Path& path = last_;
    path.pages.assign(1, rootPage_);
    path.slots.clear();
    path.nodes.clear();
    path.shape = 0;
    while (true) {
        IndexNode& node = load(path.pages.back());
        path.nodes.push_back(&node);
        if (node.leaf) break;
        if (node.entries.empty()) {
            throw FormatError("index node page " + std::to_string(node.number) + " holds no entry");
        }
        if (path.pages.size() > kMaxDepth) {
            throw FormatError("index tree of root page " + std::to_string(rootPage_) + " is more than " +
                              std::to_string(kMaxDepth) + " levels deep (a loop)");
        }
        // The first child whose last entry is not before the probe; past
        // them all, the last child.
        const size_t slot = std::min(lowerBound(node, probe), node.entries.size() - 1);
        path.slots.push_back(slot);
        path.pages.push_back(childOf(node.entries[slot]));
        checkNamesChild(node, slot);
    }
    path.shape = shape_;
}

// The path to the leaf where the probe belongs: one of the last few taken
// when that leaf's entries reach from below the probe to above it, or
// there is no next leaf, or the probe falls between its last entry and
// the first of the next leaf (held) under the same parent, as runs of
// nearby keys have it (a category's entries go on after its last); else
// a descent from the root. A descent gives the same place (see insert()),
// so the file does not depend on what is held.
const IndexBTree::Path& IndexBTree::locate(std::string_view probe) {
    auto leads = [&](const Path& path) {
        if (path.shape != shape_) return false;
        const IndexNode& leaf = *path.nodes.back();
        if (leaf.entries.empty() || bytesBefore(probe, leaf.entries.front())) return false;
        if (leaf.next == 0 || !bytesBefore(leaf.entries.back(), probe)) return true;
        const size_t depth = path.nodes.size();
        if (depth < 2 || path.slots.back() + 1 >= path.nodes[depth - 2]->entries.size()) return false;
        // Past the next leaf's last entry (its parent's entry for it): not
        // before its first.
        const IndexNode& parent = *path.nodes[depth - 2];
        const std::string_view nextLast = parent.entries[path.slots.back() + 1];
        if (!bytesBefore(probe, nextLast.substr(0, nextLast.size() - index_entry::kChildPageSize))) return false;
        const auto next = nodes_.find(leaf.next);
        return next != nodes_.end() && !next->second.node.entries.empty() &&
               bytesBefore(probe, next->second.node.entries.front());
    };
    if (leads(last_)) return last_;
    // Sorted keys go on into the next leaf under the same parent, when it
    // is held and the probe is not past its last entry.
    if (last_.shape == shape_ && last_.nodes.size() >= 2) {
        const IndexNode& parent = *last_.nodes[last_.nodes.size() - 2];
        const size_t slot = last_.slots.back() + 1;
        const IndexNode& leaf = *last_.nodes.back();
        if (slot < parent.entries.size() && !leaf.entries.empty() && bytesBefore(leaf.entries.back(), probe)) {
            const std::string_view above = parent.entries[slot];
            const auto next = bytesBefore(above.substr(0, above.size() - index_entry::kChildPageSize), probe)
                                  ? nodes_.end()
                                  : nodes_.find(childOf(above));
            if (next != nodes_.end() && next->second.node.leaf) {
                next->second.used = ++clock_;
                last_.slots.back() = slot;
                last_.pages.back() = next->first;
                last_.nodes.back() = &next->second.node;
                if (leads(last_)) return last_;
            }
        }
    }
    for (Path& earlier : earlier_) {
        if (leads(earlier)) {
            std::swap(earlier, last_);
            return last_;
        }
    }
    std::swap(earlier_[nextEarlier_], last_);
    nextEarlier_ = (nextEarlier_ + 1) % earlier_.size();
    descend(probe);
    return last_;
}

// A node's entry bounds its child's entries from above, and the entry
// ahead of it bounds them from below: else the file is damaged, and an
// entry would go in out of order. An entry past its child's last one (a
// child that lost its last entries) is sound.
void IndexBTree::checkNamesChild(const IndexNode& node, size_t slot) {
    const std::string_view entry = node.entries[slot];
    const uint32_t number = childOf(entry);
    if (number == node.number) {
        throw FormatError("index node page " + std::to_string(number) + " names itself as its child");
    }
    const IndexNode& below = load(number);
    if (below.entries.empty()) return;
    // The entries of a node bound its children's: an entry past its child's
    // last (one the child's last entry has left) still does.
    if (bytesBefore(orderedPart(node, entry), orderedPart(below, below.entries.back()))) {
        throw FormatError("index node page " + std::to_string(node.number) + " names page " + std::to_string(number) +
                          " with an entry before that page's last");
    }
    if (slot > 0 && !bytesBefore(orderedPart(node, node.entries[slot - 1]), orderedPart(below, below.entries.front()))) {
        throw FormatError("index node page " + std::to_string(node.number) + " names page " + std::to_string(number) +
                          ", whose first entry is not after the entry ahead of it");
    }
}

bool IndexBTree::holdsKey(std::string_view key) {
    const IndexNode* leaf = locate(key).nodes.back();
    // Entries with this key run on from the first not before it, maybe
    // into the next leaves.
    for (size_t leaves = 0; leaves <= pages_.pageCount(); ++leaves) {
        for (size_t at = lowerBound(*leaf, key); at < leaf->entries.size(); ++at) {
            const std::string_view entry = leaf->entries[at];
            if (!startsWith(entry, key)) return false;
            if (entry.size() == key.size() + index_entry::kRowPointerSize) return true;
        }
        if (leaf->next == 0) return false;
        leaf = &load(leaf->next);
    }
    return false;
}

void IndexBTree::insert(std::string_view entry) {
    locate(entry);
    const IndexNode& reached = *last_.nodes.back();
    // Sorted entries: after the last one, when it went into this leaf.
    const bool afterLast = &reached == insertedLeaf_ && insertedShape_ == shape_ &&
                           insertedAt_ < reached.entries.size() &&
                           bytesBefore(reached.entries[insertedAt_], entry);
    size_t position = afterLast ? lowerBoundAfter(reached, entry, insertedAt_) : lowerBound(reached, entry);
    if (position == 0 && !last_.slots.empty() && last_.slots.back() > 0) {
        // Before every entry of its leaf but after those of the leaf before
        // (under the same parent): it goes last there, so that keys that
        // come in rising runs fill that leaf instead of starting this one.
        const size_t slot = --last_.slots.back();
        last_.pages.back() = childOf(last_.nodes[last_.nodes.size() - 2]->entries[slot]);
        last_.nodes.back() = &load(last_.pages.back());
        const IndexNode& before = *last_.nodes.back();
        position = before.entries.size();
        if (!before.entries.empty() && bytesBefore(entry, before.entries.back())) {
            throw FormatError("index node page " + std::to_string(last_.pages[last_.pages.size() - 2]) +
                              " names page " + std::to_string(before.number) +
                              " with an entry that is not that page's last");
        }
    }
    IndexNode& leaf = *last_.nodes.back();
    // Right after the entry that went in before it: entries arriving in
    // order (what is held plays no part, so neither does it in the file).
    inOrder_ = position > 0 && leaf.entries[position - 1] == lastInserted_;
    lastInserted_.assign(entry);
    leaf.entries.insert(position, entry);
    checkEntryOrder("IndexBTree::insert", leaf, position == 0 ? 0 : position - 1,
                    std::min(position + 2, leaf.entries.size()));
    insertedLeaf_ = &leaf;
    insertedAt_ = position;
    insertedShape_ = shape_;
    settle(last_, last_.pages.size() - 1, position, position + 1 == leaf.entries.size());
}

bool IndexBTree::erase(std::string_view entry) {
    const Path& path = locate(entry);
    IndexNode& leaf = *path.nodes.back();
    const size_t at = lowerBound(leaf, entry);
    if (at == leaf.entries.size() || leaf.entries[at] != entry) return false;
    leaf.entries.erase(at);
    insertedLeaf_ = nullptr;
    inOrder_ = false;
    lastInserted_.clear();
    settle(path, path.pages.size() - 1, kNone, at == leaf.entries.size());
    return true;
}

std::string IndexBTree::entryOfRow(std::string_view rowPointer) {
    flush();
    const FormatLayout& layout = pages_.layout();
    IndexLeafWalk walk([this](uint32_t number) { return pages_.read(number); }, pages_.pageCount(), layout,
                       rootPage_);
    while (auto leaf = walk.nextLeaf()) {
        const IndexNode node = readIndexNode(pages_, leaf->number());
        for (size_t i = 0; i < node.entries.size(); ++i) {
            const std::string_view held = node.entries[i];
            if (held.substr(held.size() - rowPointer.size()) == rowPointer) return std::string(held);
        }
    }
    return {};
}

void IndexBTree::settle(const Path& path, size_t depth, size_t insertedAt, bool lastChanged) {
    // Whether the page's stored form changes: not when only a node's last
    // entry did, which its tail page stands for on the page.
    bool stored = true;
    while (true) {
        IndexNode& node = *path.nodes[depth];
        if (stored) node.changed = true;
        stored = true;
        if (node.entries.empty()) {
            if (depth == 0) {
                node.leaf = true;  // a root without children: an empty leaf again
                node.level = 0;
                return;
            }
            dropPage(path, depth);
            --depth;
            insertedAt = kNone;
            lastChanged = true;
            continue;
        }
        // Stored, the entries take their bytes at most (less what they share).
        if (node.entries.bytes() > capacity_ && storedSize(node, pages_.layout()) > capacity_) {
            node.changed = true;
            if (depth == 0) {
                splitRoot(node, insertedAt);
                return;
            }
            const std::vector<size_t> cuts = cutsFor(node, insertedAt);
            checkCuts("IndexBTree::cutsFor", node, cuts, pages_.layout());
            // A leaf that grew at its end and gave the new entry a page of
            // its own is done with while keys rise: written and forgotten,
            // so that a long run of appends holds only the pages it is at.
            const bool leftBehind = node.leaf && insertedAt + 1 == node.entries.size() && cuts.size() == 1 &&
                                    cuts.front() == insertedAt;
            const std::vector<uint32_t> made = splitOff(node, cuts);
            IndexNode& parent = *path.nodes[depth - 1];
            const size_t slot = path.slots[depth - 1];
            parent.entries.replace(slot, entryAbove(node));
            for (size_t i = 0; i < made.size(); ++i) {
                parent.entries.insert(slot + 1 + i, entryAbove(load(made[i])));
                checkNodeEntry("IndexBTree::settle", parent, slot + 1 + i, load(made[i]));
            }
            checkNodeEntry("IndexBTree::settle", parent, slot, node);
            if (leftBehind) {
                checkFitsPage("IndexBTree::settle", node, pages_.layout());
                writeIndexNode(pages_, node, tablePage_);
                const uint32_t number = node.number;
                nodes_.erase(number);
            }
            --depth;
            insertedAt = slot + made.size();
            lastChanged = true;
            continue;
        }
        if (depth == 0 || !lastChanged) return;
        IndexNode& parent = *path.nodes[depth - 1];
        const size_t slot = path.slots[depth - 1];
        const std::string_view above = parent.entries[slot];
        const std::string_view last = orderedPart(node, node.entries.back());
        if (above.substr(0, above.size() - index_entry::kChildPageSize) == last) return;
        if (above.size() == last.size() + index_entry::kChildPageSize) {
            // The same child page after a key of the same size.
            parent.entries.overwrite(slot, last);
        } else {
            entryAboveInto(node, scratch_);
            parent.entries.replace(slot, scratch_);
        }
        checkNodeEntry("IndexBTree::settle", parent, slot, node);
        // The parent's own last entry changed only when it was that one,
        // and then nothing the parent stores changed.
        lastChanged = slot + 1 == parent.entries.size();
        stored = !lastChanged;
        --depth;
        insertedAt = kNone;
    }
}

namespace {

// An entry's key: without its row pointer (and on a node its child page).
std::string_view keyOf(const IndexNode& node, std::string_view entry) {
    const std::string_view ordered = orderedPart(node, entry);
    return ordered.substr(0, ordered.size() - index_entry::kRowPointerSize);
}

// Whether the leaf entry at that position went in last of a run of
// entries of one key that fills the leaf from its start, half of it at
// least, before an entry of another key (a key repeated row after row,
// such as a category; not a date a few rows share).
bool endsRunOfItsKey(const IndexNode& node, size_t at) {
    if (!node.leaf || at == kNone || at == 0 || at + 1 >= node.entries.size()) return false;
    if (2 * (at + 1) < node.entries.size()) return false;
    auto key = [&](size_t i) {
        const std::string_view entry = node.entries[i];
        return entry.substr(0, entry.size() - index_entry::kRowPointerSize);
    };
    return key(0) == key(at) && key(at + 1) != key(at);
}

}  // namespace

// Where to cut an overflowing page's entries so that every piece fits: a
// page that grew at its end (or its start) gives its new entry a page of
// its own when it is the last of its level (the first), the entry went in
// right after the one before it, or it goes on a run of its key; one that grew at the end of a run of a key
// cuts after it, so that entries arriving in order fill their pages (as
// Access's are: a leaf that a split left behind is full); any other splits
// where the two halves come nearest in size, so that keys arriving in
// sorted runs between others leave no page inside the tree less than half
// full.
std::vector<size_t> IndexBTree::cutsFor(const IndexNode& node, size_t insertedAt) const {
    const FormatLayout& layout = pages_.layout();
    const size_t count = node.entries.size();
    auto stored = [&](size_t first, size_t end) { return storedSize(node, first, end, layout); };
    auto sameKey = [&](size_t a, size_t b) { return keyOf(node, node.entries[a]) == keyOf(node, node.entries[b]); };
    if (count >= 2 && insertedAt == count - 1 && (node.next == 0 || inOrder_ || sameKey(count - 2, count - 1)) &&
        stored(0, count - 1) <= capacity_) {
        return {count - 1};
    }
    if (count >= 2 && insertedAt == 0 && (node.prev == 0 || sameKey(0, 1)) && stored(1, count) <= capacity_) {
        return {1};
    }
    if (endsRunOfItsKey(node, insertedAt) && stored(0, insertedAt + 1) <= capacity_ &&
        stored(insertedAt + 1, count) <= capacity_) {
        return {insertedAt + 1};
    }
    size_t best = 0;
    size_t bestSize = capacity_ + 1;
    for (size_t cut = 1; cut < count; ++cut) {
        const size_t larger = std::max(stored(0, cut), stored(cut, count));
        if (larger < bestSize) {
            best = cut;
            bestSize = larger;
        }
    }
    if (best != 0) return {best};
    // Prefixes shared by many entries but not by their neighbours: as many
    // full pages as it takes.
    std::vector<size_t> cuts;
    size_t first = 0;
    for (size_t i = 1; i < count; ++i) {
        if (stored(first, i + 1) > capacity_) {
            cuts.push_back(i);
            first = i;
        }
    }
    return cuts;
}

// Moves the entries from each cut on to new pages that follow the node in
// its level's chain; returns the new pages.
std::vector<uint32_t> IndexBTree::splitOff(IndexNode& node, const std::vector<size_t>& cuts) {
    ++shape_;
    std::vector<uint32_t> made;
    const uint32_t after = node.next;
    IndexNode* previous = &node;
    for (size_t c = 0; c < cuts.size(); ++c) {
        const size_t end = c + 1 < cuts.size() ? cuts[c + 1] : node.entries.size();
        IndexNode piece;
        piece.number = newPage();
        piece.leaf = node.leaf;
        piece.level = node.level;
        piece.prev = previous->number;
        piece.changed = true;
        piece.entries = node.entries.slice(cuts[c], end);
        previous->next = piece.number;
        made.push_back(piece.number);
        const uint32_t number = piece.number;
        previous = &nodes_.insert_or_assign(number, Held{std::move(piece), ++clock_}).first->second.node;
    }
    node.entries.truncate(cuts.front());
    previous->next = after;
    if (after != 0) {
        IndexNode& following = load(after);
        following.prev = previous->number;
        following.changed = true;
    }
    return made;
}

// The root keeps its page: its entries move to new pages and it becomes
// the node above them.
void IndexBTree::splitRoot(IndexNode& root, size_t insertedAt) {
    const std::vector<size_t> cuts = cutsFor(root, insertedAt);
    checkCuts("IndexBTree::cutsFor", root, cuts, pages_.layout());
    IndexNode first;
    first.number = newPage();
    first.leaf = root.leaf;
    first.level = root.level;
    first.changed = true;
    first.entries = std::move(root.entries);
    const uint32_t number = first.number;
    IndexNode& moved = nodes_.insert_or_assign(number, Held{std::move(first), ++clock_}).first->second.node;
    const std::vector<uint32_t> made = splitOff(moved, cuts);
    root.entries.clear();
    root.entries.push_back(entryAbove(moved));
    for (uint32_t page : made) root.entries.push_back(entryAbove(load(page)));
    root.leaf = false;
    root.level = static_cast<uint8_t>(moved.level + 1);
    root.prev = 0;
    root.next = 0;
    root.changed = true;
}

// A page without entries leaves its chain, its parent and the usage map.
void IndexBTree::dropPage(const Path& path, size_t depth) {
    ++shape_;
    const IndexNode& node = *path.nodes[depth];
    const uint32_t number = node.number;
    const uint32_t prev = node.prev;
    const uint32_t next = node.next;
    nodes_.erase(number);
    if (prev != 0) {
        IndexNode& before = load(prev);
        before.next = next;
        before.changed = true;
    }
    if (next != 0) {
        IndexNode& after = load(next);
        after.prev = prev;
        after.changed = true;
    }
    if (usageMap_ != 0) setUsageMapBit(pages_, usageMap_, number, false);
    // Blank until the tree takes it again (the file keeps it otherwise).
    pages_.replace(number).bytes().fill(0, pages_.pageSize(), 0);
    spare_.push_back(number);
    path.nodes[depth - 1]->entries.erase(path.slots[depth - 1]);
}

uint32_t IndexBTree::newPage() {
    uint32_t number = 0;
    if (!spare_.empty()) {
        number = spare_.back();
        spare_.pop_back();
    } else {
        number = pages_.allocate();
        markPagesInUse(pages_, number, number + 1);
    }
    if (usageMap_ != 0) setUsageMapBit(pages_, usageMap_, number, true);
    return number;
}

void IndexBTree::flush() {
    for (auto& [number, held] : nodes_) {
        IndexNode& node = held.node;
        if (!node.changed) continue;
        checkFitsPage("IndexBTree::flush", node, pages_.layout());
        checkEntryOrder("IndexBTree::flush", node, 0, node.entries.size());
        writeIndexNode(pages_, node, tablePage_);
        node.changed = false;
    }
}

void IndexBTree::trim() {
    if (nodes_.size() <= heldPages_) return;
    flush();
    ++shape_;
    std::vector<uint64_t> uses;
    uses.reserve(nodes_.size());
    for (const auto& [number, held] : nodes_) uses.push_back(held.used);
    auto middle = uses.begin() + static_cast<std::ptrdiff_t>(uses.size() / 2);
    std::nth_element(uses.begin(), middle, uses.end());
    std::erase_if(nodes_, [&](const auto& item) { return item.second.used < *middle; });
}

}  // namespace jet::wr
