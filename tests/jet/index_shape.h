// The shape of an index tree as Access lays it out, held against the
// Access-made samples and against every file the writer makes:
//   - a node names each child but its last by an entry, the child's last
//     entry (key and row pointer) followed by the child's page, and its
//     last child by its tail page; no entry names the tail;
//   - the children of a node follow one another in their level's chain;
//     every level is chained by next and previous pages in key order,
//     the first without a previous page and the last without a next;
//   - a leaf is level 0, a node one above its children, every leaf at the
//     same depth;
//   - entries are in order on a page and from page to page;
//   - a page stores a shared prefix (of its first and last entries) only
//     when its entries do not fit without it;
//   - the free space field is what the entries leave of the page;
//   - every page is owned by the table's definition page;
//   - the index's usage map lists the tree's pages and no other (the
//     root aside).
// Each finding names the index, the page and what is wrong; none for a
// sound tree. What each page showed is counted, so that a study over the
// samples can say which of these it saw.
#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "jet/database.h"
#include "read/database_internals.h"
#include "read/index_page.h"
#include "read/usage_map.h"

namespace jet_write_test {

// What the pages of one or more trees showed.
struct ShapeCounts {
    size_t nodes = 0;
    size_t leaves = 0;
    size_t nodesWithTail = 0;        // a node naming its last child by its tail page
    size_t prefixedPages = 0;        // a page storing a shared prefix
    size_t pagesNeedingNoPrefix = 0; // a page whose entries fit without one, and store none
    size_t chainedLeaves = 0;        // a leaf with a previous or a next page

    void add(const ShapeCounts& other) {
        nodes += other.nodes;
        leaves += other.leaves;
        nodesWithTail += other.nodesWithTail;
        prefixedPages += other.prefixedPages;
        pagesNeedingNoPrefix += other.pagesNeedingNoPrefix;
        chainedLeaves += other.chainedLeaves;
    }
};

class IndexShape {
public:
    IndexShape(jet::Database& db, const jet::RealIndex& index, std::string name, uint32_t tablePage)
        : db_(db), index_(index), name_(std::move(name)), tablePage_(tablePage) {}

    std::vector<std::string> findings() {
        try {
            visit(index_.firstPage, 0);
            checkChains();
            checkUsageMap();
        } catch (const jet::JetError& e) {
            add(index_.firstPage, e.what());
        }
        return findings_;
    }

    // The number of levels, leaves included (after findings()).
    size_t depth() const { return levels_.size(); }
    size_t leafCount() const { return levels_.empty() ? 0 : levels_.front().size(); }
    const ShapeCounts& counts() const { return counts_; }
    // The pages of each level in key order, leaves first (after findings()).
    const std::vector<std::vector<uint32_t>>& levels() const { return levels_; }

private:
    struct Visited {
        uint8_t level = 0;
        std::string first;  // the first entry's key and row pointer; empty for an empty page
        std::string last;   // the last entry's
    };

    void add(uint32_t page, const std::string& what) {
        findings_.push_back("index '" + name_ + "', page " + std::to_string(page) + ": " + what);
    }

    static std::string ordered(const jet::IndexEntry& entry) {
        std::string bytes = entry.key;
        for (int shift : {16, 8, 0}) bytes.push_back(static_cast<char>(entry.rowPage >> shift));
        bytes.push_back(static_cast<char>(entry.rowSlot));
        return bytes;
    }

    // The bytes of each entry as stored whole (a node's with its child page).
    static std::vector<std::string> whole(const jet::IndexPage& page) {
        std::vector<std::string> out;
        for (const auto& entry : page.entries()) {
            std::string bytes = ordered(entry);
            if (!page.isLeaf()) {
                for (int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<char>(entry.childPage >> shift));
            }
            out.push_back(std::move(bytes));
        }
        return out;
    }

    void checkStorage(uint32_t number, const jet::Page& page, const jet::IndexPage& decoded) {
        const jet::FormatLayout& layout = db_.layout();
        const jet::ByteView& view = page.view();
        const size_t prefix = layout.indexPrefixLengthSize == 1 ? view.u8(layout.indexPrefixLengthOffset)
                                                                 : view.u16(layout.indexPrefixLengthOffset);
        const std::vector<std::string> entries = whole(decoded);
        size_t bytes = 0;
        for (const auto& entry : entries) bytes += entry.size();
        const size_t capacity = layout.pageSize - layout.indexFirstEntryOffset;
        size_t shared = 0;
        if (entries.size() >= 2) {
            const std::string& a = entries.front();
            const std::string& b = entries.back();
            while (shared < std::min(a.size(), b.size()) && a[shared] == b[shared]) ++shared;
            shared = std::min(shared, layout.indexPrefixLengthSize == 1 ? size_t{0xFF} : size_t{0xFFFF});
        }
        const size_t wanted = bytes <= capacity ? 0 : shared;
        if (prefix != wanted) {
            add(number, "a shared prefix of " + std::to_string(prefix) + " bytes, not " + std::to_string(wanted));
        }
        if (prefix != 0) ++counts_.prefixedPages;
        if (bytes <= capacity && prefix == 0 && shared != 0) ++counts_.pagesNeedingNoPrefix;
        const size_t stored = entries.empty() ? 0 : bytes - (entries.size() - 1) * prefix;
        const size_t free = view.u16(layout.dataFreeSpaceOffset);
        if (free != capacity - stored) {
            add(number, "free space " + std::to_string(free) + ", not " + std::to_string(capacity - stored));
        }
        if (view.u32(layout.dataOwnerOffset) != tablePage_) {
            add(number, "owned by page " + std::to_string(view.u32(layout.dataOwnerOffset)));
        }
    }

    Visited visit(uint32_t number, size_t depth) {
        if (depth > 32 || !seen_.insert(number).second) throw jet::FormatError("reached twice or too deep");
        const jet::Page page = jet::DatabaseInternals::pages(db_).page(number);
        const jet::IndexPage decoded(page, db_.layout());
        checkStorage(number, page, decoded);
        Visited result;
        result.level = page.view().u8(db_.layout().indexLevelOffset);
        if (decoded.isLeaf() != (result.level == 0)) add(number, "level " + std::to_string(result.level) +
                                                                  (decoded.isLeaf() ? " on a leaf" : " on a node"));
        if (levels_.size() <= result.level) levels_.resize(result.level + 1u);
        levels_[result.level].push_back(number);
        std::string before;
        for (const auto& entry : decoded.entries()) {
            const std::string bytes = ordered(entry);
            if (!before.empty() && bytes <= before) add(number, "entries out of order");
            before = bytes;
        }
        if (!decoded.entries().empty()) result.first = ordered(decoded.entries().front());
        result.last = before;
        if (decoded.isLeaf()) {
            ++counts_.leaves;
            if (decoded.prevPage() != 0 || decoded.nextPage() != 0) ++counts_.chainedLeaves;
            if (decoded.tailPage() != 0) add(number, "a tail page on a leaf");
            if (decoded.entries().empty() && number != index_.firstPage) add(number, "an empty leaf in the tree");
            return result;
        }
        ++counts_.nodes;
        visitChildren(number, decoded, result);
        return result;
    }

    void visitChildren(uint32_t number, const jet::IndexPage& decoded, Visited& result) {
        const uint32_t tail = decoded.tailPage();
        if (tail == 0) {
            add(number, "no tail page");
        } else {
            ++counts_.nodesWithTail;
        }
        std::string previousLast;
        uint32_t previousChild = 0;
        auto reach = [&](uint32_t child) {
            const Visited below = visit(child, levels_.size() + 1);
            if (below.level + 1 != result.level) {
                add(number, "child " + std::to_string(child) + " on level " + std::to_string(below.level));
            }
            if (!previousLast.empty() && !below.first.empty() && below.first <= previousLast) {
                add(number, "child " + std::to_string(child) + " starts before the child ahead of it ends");
            }
            if (previousChild != 0) {
                const jet::IndexPage ahead(jet::DatabaseInternals::pages(db_).page(previousChild), db_.layout());
                if (ahead.nextPage() != child) {
                    add(number, "child " + std::to_string(child) + " does not follow child " +
                                    std::to_string(previousChild) + " in its chain");
                }
            }
            previousChild = child;
            if (!below.last.empty()) previousLast = below.last;
            return below;
        };
        for (const auto& entry : decoded.entries()) {
            if (entry.childPage == tail) add(number, "an entry names the tail page " + std::to_string(tail));
            const Visited child = reach(entry.childPage);
            if (child.last != ordered(entry)) {
                add(number, "the entry for child " + std::to_string(entry.childPage) + " is not its last entry");
            }
        }
        if (tail != 0) {
            const Visited last = reach(tail);
            result.last = last.last;
        }
    }

    void checkChains() {
        for (const auto& level : levels_) {
            for (size_t i = 0; i < level.size(); ++i) {
                const jet::IndexPage page(jet::DatabaseInternals::pages(db_).page(level[i]), db_.layout());
                const uint32_t prev = i == 0 || level[i] == index_.firstPage ? 0 : level[i - 1];
                const uint32_t next = i + 1 == level.size() || level[i] == index_.firstPage ? 0 : level[i + 1];
                if (page.prevPage() != prev) add(level[i], "previous page " + std::to_string(page.prevPage()) +
                                                               ", not " + std::to_string(prev));
                if (page.nextPage() != next) add(level[i], "next page " + std::to_string(page.nextPage()) +
                                                               ", not " + std::to_string(next));
            }
        }
    }

    void checkUsageMap() {
        if (index_.usageMap == 0) return;
        const auto listed = jet::readUsageMap(jet::DatabaseInternals::pages(db_), db_.layout(), index_.usageMap);
        const std::set<uint32_t> map(listed.begin(), listed.end());
        for (uint32_t page : seen_) {
            if (page != index_.firstPage && map.count(page) == 0) add(page, "not in the usage map");
        }
        for (uint32_t page : map) {
            if (page != index_.firstPage && seen_.count(page) == 0) add(page, "in the usage map but not in the tree");
        }
    }

    jet::Database& db_;
    const jet::RealIndex& index_;
    std::string name_;
    uint32_t tablePage_;
    std::vector<std::string> findings_;
    std::set<uint32_t> seen_;
    std::vector<std::vector<uint32_t>> levels_;  // pages by level, in tree order
    ShapeCounts counts_;
};

// The findings of every index of the table, and its deepest tree's levels.
struct TableShape {
    std::vector<std::string> findings;
    size_t depth = 0;
    size_t leaves = 0;  // of all indexes together
    ShapeCounts counts;
};

inline TableShape tableShape(jet::Database& db, const std::string& table) {
    TableShape shape;
    auto def = db.tableDefinition(table);
    if (!def.ok()) {
        shape.findings.push_back(def.error().message());
        return shape;
    }
    auto entry = db.findTable(table);
    const uint32_t tablePage = entry.ok() ? entry->definitionPage() : 0;
    for (const auto& index : def->realIndexes) {
        std::string name = table + " #" + std::to_string(index.number);
        for (const auto& logical : def->indexes) {
            if (logical.realIndex == index.number) name = logical.name;
        }
        IndexShape one(db, index, name, tablePage);
        for (auto& finding : one.findings()) shape.findings.push_back(std::move(finding));
        shape.depth = std::max(shape.depth, one.depth());
        shape.leaves += one.leafCount();
        shape.counts.add(one.counts());
    }
    return shape;
}

inline TableShape tableShape(const std::string& path, const std::string& table) {
    auto db = jet::Database::open(path);
    if (!db.ok()) {
        TableShape shape;
        shape.findings.push_back(db.error().message());
        return shape;
    }
    return tableShape(**db, table);
}

}  // namespace jet_write_test
