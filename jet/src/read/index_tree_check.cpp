/*
 * Walks one index tree depth first from its root and turns each fault it meets into a text finding
 * instead of stopping at the first one. visit recurses through node entries and tail pages and
 * returns each subtree's first and last entry bytes. The parent uses these to check that each of
 * its entries equals its child's last entry and that its children follow one another in order.
 * During the walk it records every page reached and, for each depth, the pages in the order
 * visited. Afterwards checkLevels compares those lists with each page's level byte and previous
 * and next links, and run compares the reached pages with the usage map. A FormatError thrown
 * during the walk ends the check with that one finding.
 */
#include "read/index_tree_check.h"

#include <algorithm>
#include <optional>
#include <set>

#include "read/index_page.h"
#include "read/page_file.h"

namespace jet {

namespace {

std::string n(uint64_t value) { return std::to_string(value); }

// Deeper than any tree of a file of 2^32 pages: a deeper one loops.
constexpr size_t kMaxDepth = 32;

// An entry's whole bytes (key, then row pointer): the order of entries.
std::string entryBytes(const IndexEntry& entry) {
    // The row page goes in as three bytes, most significant first, then the slot byte, so
    // comparing two strings compares key first and then row pointer. For example, rowPage 0x012345
    // with slot 7 appends 01 23 45 07 after the key. Bits of rowPage above the low 24 are left
    // out.
    std::string bytes = entry.key;
    for (uint8_t byte : {static_cast<uint8_t>(entry.rowPage >> 16), static_cast<uint8_t>(entry.rowPage >> 8),
                         static_cast<uint8_t>(entry.rowPage), entry.rowSlot}) {
        bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
}

// What one visited page says of its own level and neighbours, kept so checkLevels can compare it
// with where the walk actually found the page.
struct PageLinks {
    uint32_t number;
    uint32_t prev;
    uint32_t next;
    uint8_t level;  // as the page gives it: 0 on a leaf, one more than its children's on a node
};

// The first and last entries of a subtree (none when it holds no entry).
struct Span {
    std::optional<std::string> first;
    std::optional<std::string> last;
};

// Holds the state of the walk over one tree. It borrows file, layout, prefix and findings, so
// these must outlive it.
class TreeCheck {
public:
    TreeCheck(PageFile& file, const FormatLayout& layout, const std::string& prefix,
              std::vector<std::string>& findings)
        : file_(file), layout_(layout), prefix_(prefix), findings_(findings) {}

    // mapPages must be sorted ascending for binary_search. Each reached page missing from the map,
    // and each map page the walk did not reach, gives one finding.
    void run(uint32_t root, const std::vector<uint32_t>& mapPages) {
        try {
            visit(root, 0);
        } catch (const FormatError& e) {
            finding(e.what());
            return;  // the levels and the map would only repeat the fault
        }
        checkLevels();
        for (uint32_t number : reached_) {
            if (!std::binary_search(mapPages.begin(), mapPages.end(), number)) {
                finding("index page " + n(number) + " of its tree is not in its usage map");
            }
        }
        for (uint32_t number : mapPages) {
            if (reached_.count(number) == 0) {
                finding("its usage map claims page " + n(number) + ", which its tree does not reach");
            }
        }
    }

private:
    void finding(const std::string& cause) { findings_.push_back(prefix_ + cause); }

    // Returns the span of the subtree under number. Faults that make further walking meaningless
    // throw: too deep, past the end, reached twice, or a node with no child. Order, tail and link
    // faults are only noted, and the walk goes on.
    Span visit(uint32_t number, size_t depth) {
        if (depth >= kMaxDepth) throw FormatError("the tree runs deeper than " + n(kMaxDepth) + " levels");
        if (number >= file_.pageCount()) {
            throw FormatError("index page " + n(number) + " lies past the file's end (" + n(file_.pageCount()) +
                              " pages)");
        }
        // The page is recorded before it is read, so a cycle or a page shared by two parents fails
        // on its second visit instead of recursing again.
        if (!reached_.insert(number).second) throw FormatError("index page " + n(number) + " is reached twice");
        const IndexPage page(file_.page(number), layout_);
        // A depth's list is created the first time the walk reaches that depth. Children are
        // visited left to right, so each depth's list ends up in key order.
        if (levels_.size() <= depth) levels_.resize(depth + 1);
        levels_[depth].push_back(
            {number, page.prevPage(), page.nextPage(), file_.page(number).view().u8(layout_.indexLevelOffset)});
        if (page.isLeaf()) {
            leafDepths_.insert(depth);
            if (page.tailPage() != 0) finding("leaf page " + n(number) + " names tail page " + n(page.tailPage()));
            Span span;
            if (!page.entries().empty()) {
                span.first = entryBytes(page.entries().front());
                span.last = entryBytes(page.entries().back());
            }
            return span;
        }
        // A node without entries is accepted if it has a tail page, which is then its only child.
        if (page.entries().empty() && page.tailPage() == 0) {
            throw FormatError("index node page " + n(number) + " holds no entry");
        }
        Span span;
        std::optional<std::string> before;  // the entry before the child
        // Visits one child and notes a finding if the child's first entry is not above the node
        // entry before it. The first child has no entry before it and is not checked. The node's
        // span takes its first entry from the first child that has one.
        auto follow = [&](uint32_t child, const std::string& what) {
            const Span below = visit(child, depth + 1);
            if (before && below.first && *below.first <= *before) {
                finding("node page " + n(number) + ": the entries of " + what + " " + n(child) +
                        " do not follow the entry before it");
            }
            if (!span.first) span.first = below.first;
            return below;
        };
        for (size_t i = 0; i < page.entries().size(); ++i) {
            const IndexEntry& entry = page.entries()[i];
            const std::string bytes = entryBytes(entry);
            const Span below = follow(entry.childPage, "child page");
            // An empty child has no last entry, so it also fails this comparison.
            if (below.last != bytes) {
                finding("node page " + n(number) + ": entry " + n(i) + " is not the last entry of its child page " +
                        n(entry.childPage));
            }
            before = bytes;
            span.last = bytes;
        }
        // When a tail page follows, the node's last entry becomes the tail's last entry, which is
        // none if the tail holds nothing.
        if (page.tailPage() != 0) span.last = follow(page.tailPage(), "tail page").last;
        return span;
    }

    // Every leaf at one depth, each page's level its height above them;
    // along each level, each page's previous and next pages are its
    // neighbours (0 at the ends).
    void checkLevels() {
        // When leaves lie at more than one depth, only the shallowest and deepest are named, and
        // level bytes are not checked, since no single height fits them all.
        if (leafDepths_.size() > 1) {
            finding("its leaves lie at depths " + n(*leafDepths_.begin()) + " and " + n(*leafDepths_.rbegin()) +
                    " below the root");
        }
        for (size_t depth = 0; depth < levels_.size(); ++depth) {
            const std::vector<PageLinks>& level = levels_[depth];
            for (size_t i = 0; i < level.size(); ++i) {
                // Height counts up from the deepest recorded depth. With three depths, the root at
                // depth 0 should give level 2 and the leaves level 0.
                const size_t height = levels_.size() - 1 - depth;
                if (leafDepths_.size() == 1 && level[i].level != height) {
                    finding("index page " + n(level[i].number) + " gives level " + n(level[i].level) + ", its place " +
                            n(height));
                }
                // Neighbours are the pages before and after this one in walk order at this depth,
                // even when they have different parents; the pages at the ends expect 0. For a
                // level of pages 5, 9 and 12, page 9 should name 5 and 12.
                const uint32_t prev = i == 0 ? 0 : level[i - 1].number;
                const uint32_t next = i + 1 == level.size() ? 0 : level[i + 1].number;
                if (level[i].prev != prev) {
                    finding("index page " + n(level[i].number) + " names page " + n(level[i].prev) +
                            " as the one before it, its level " + n(prev));
                }
                if (level[i].next != next) {
                    finding("index page " + n(level[i].number) + " names page " + n(level[i].next) +
                            " as the one after it, its level " + n(next));
                }
            }
        }
    }

    PageFile& file_;
    const FormatLayout& layout_;
    const std::string& prefix_;
    std::vector<std::string>& findings_;
    // Every page visited, used both for the reached-twice check and for the usage-map comparison.
    std::set<uint32_t> reached_;
    std::vector<std::vector<PageLinks>> levels_;  // per depth, pages in key order
    // The depths at which leaves were met; a tree whose leaves are all at one depth leaves exactly
    // one entry here.
    std::set<size_t> leafDepths_;
};

}  // namespace

// A fresh TreeCheck for each call keeps one tree's state out of the next tree's check.
void checkIndexTree(PageFile& file, const FormatLayout& layout, uint32_t root,
                    const std::vector<uint32_t>& mapPages, const std::string& prefix,
                    std::vector<std::string>& findings) {
    TreeCheck(file, layout, prefix, findings).run(root, mapPages);
}

}  // namespace jet
