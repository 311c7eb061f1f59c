// The shape of an index tree as the writer keeps it, for the writing
// tests: node entries are the last entries of their children, in order,
// one level above them; every level's pages are chained by their next and
// previous pages in key order; the index's usage map lists the tree's
// pages and no other (the root aside). Each finding names the index, the
// page and what is wrong; none for a sound tree.
#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "jet/database.h"
#include "read/index_page.h"
#include "read/usage_map.h"
#include "read/database_internals.h"

namespace jet_write_test {

class IndexShape {
public:
    IndexShape(jet::Database& db, const jet::RealIndex& index, std::string name)
        : db_(db), index_(index), name_(std::move(name)) {}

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

private:
    struct Visited {
        uint8_t level = 0;
        std::string last;  // the last entry's key and row pointer; empty for an empty page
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

    Visited visit(uint32_t number, size_t depth) {
        if (depth > 32 || !seen_.insert(number).second) throw jet::FormatError("reached twice or too deep");
        const jet::Page page = jet::DatabaseInternals::pages(db_).page(number);
        const jet::IndexPage decoded(page, db_.layout());
        Visited result;
        result.level = page.view().u8(db_.layout().indexLevelOffset);
        if (decoded.isLeaf() != (result.level == 0)) add(number, "level " + std::to_string(result.level) +
                                                                  (decoded.isLeaf() ? " on a leaf" : " on a node"));
        if (levels_.size() <= result.level) levels_.resize(result.level + 1u);
        levels_[result.level].push_back(number);
        if (decoded.tailPage() != 0) add(number, "a tail page");
        std::string before;
        for (const auto& entry : decoded.entries()) {
            const std::string bytes = ordered(entry);
            if (!before.empty() && bytes <= before) add(number, "entries out of order");
            before = bytes;
            if (decoded.isLeaf()) continue;
            const Visited child = visit(entry.childPage, depth + 1);
            if (child.level + 1 != result.level) {
                add(number, "child " + std::to_string(entry.childPage) + " on level " + std::to_string(child.level));
            }
            if (child.last != bytes) {
                add(number, "the entry for child " + std::to_string(entry.childPage) + " is not its last entry");
            }
        }
        if (!decoded.isLeaf() && decoded.entries().empty()) add(number, "a node without entries");
        if (decoded.isLeaf() && decoded.entries().empty() && number != index_.firstPage) {
            add(number, "an empty leaf in the tree");
        }
        result.last = before;
        return result;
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
    std::vector<std::string> findings_;
    std::set<uint32_t> seen_;
    std::vector<std::vector<uint32_t>> levels_;  // pages by level, in tree order
};

// The findings of every index of the table, and its deepest tree's levels.
struct TableShape {
    std::vector<std::string> findings;
    size_t depth = 0;
    size_t leaves = 0;  // of all indexes together
};

inline TableShape tableShape(const std::string& path, const std::string& table) {
    TableShape shape;
    auto db = jet::Database::open(path);
    if (!db.ok()) {
        shape.findings.push_back(db.error().message());
        return shape;
    }
    auto def = (*db)->tableDefinition(table);
    if (!def.ok()) {
        shape.findings.push_back(def.error().message());
        return shape;
    }
    for (const auto& index : def->realIndexes) {
        std::string name = "#" + std::to_string(index.number);
        for (const auto& logical : def->indexes) {
            if (logical.realIndex == index.number) name = logical.name;
        }
        IndexShape one(**db, index, name);
        for (auto& finding : one.findings()) shape.findings.push_back(std::move(finding));
        shape.depth = std::max(shape.depth, one.depth());
        shape.leaves += one.leafCount();
    }
    return shape;
}

}  // namespace jet_write_test
