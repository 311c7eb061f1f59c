#include "write/index_update.h"

#include <algorithm>
#include <functional>

#include "jet/csv_export.h"
#include "jet/error.h"
#include "read/index_key.h"
#include "read/index_page.h"
#include "read/index_tree.h"
#include "write/usage_map.h"

namespace jet::wr {

namespace {

constexpr uint8_t kPageMark = 0x01;  // second byte of every page
// Index entries of more key bytes are cut short by Access with a digest of
// the rest, which this engine does not write.
constexpr size_t kMaxKeyBytes = 510;

std::string indexName(const TableDefinition& table, const RealIndex& index) {
    for (const auto& logical : table.indexes) {
        if (logical.realIndex == index.number) return logical.name;
    }
    return "#" + std::to_string(index.number);
}

const Value& valueOf(const TableDefinition& table, std::span<const Value> values, uint16_t number) {
    for (size_t i = 0; i < table.columns.size() && i < values.size(); ++i) {
        if (table.columns[i].number == number) return values[i];
    }
    throw FormatError("the index names column number " + std::to_string(number) +
                      ", which the table does not have");
}

// The values of the index's columns for messages: 5, or (5, "x").
std::string valuesText(const TableDefinition& table, const RealIndex& index,
                       std::span<const Value> values) {
    std::string text;
    for (const auto& column : index.columns) {
        if (!text.empty()) text += ", ";
        const Value& value = valueOf(table, values, column.columnNumber);
        if (value.isNull()) {
            text += "Null";
        } else {
            appendCsvCell(text, value);
        }
    }
    return index.columns.size() > 1 ? "(" + text + ")" : text;
}

void appendBigEndian(std::string& out, uint32_t value, size_t size) {
    for (size_t i = size; i-- > 0;) out.push_back(static_cast<char>(static_cast<uint8_t>(value >> (8 * i))));
}

std::span<const uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// One page of a tree being written: a run of entries of its level, and
// the bytes they all start with (stored once, in the first entry).
struct PagePlan {
    size_t first = 0;  // into the level's entries
    size_t end = 0;
    size_t prefix = 0;
    uint32_t number = 0;
};

size_t commonPrefix(const std::string& a, const std::string& b) {
    const size_t most = std::min(a.size(), b.size());
    size_t n = 0;
    while (n < most && a[n] == b[n]) ++n;
    return n;
}

// Splits a level's sorted entries into pages of at most capacity bytes
// each (at least one page, which may be empty). A page's shared prefix is
// what its first and last entries have in common (every entry between
// shares it); each entry after the first leaves it out.
std::vector<PagePlan> pack(const std::vector<std::string>& entries, size_t capacity) {
    std::vector<PagePlan> pages(1);
    size_t sizes = 0;  // the page's entries' whole sizes
    for (size_t i = 0; i < entries.size(); ++i) {
        PagePlan& page = pages.back();
        if (page.end > page.first) {
            const size_t prefix = commonPrefix(entries[page.first], entries[i]);
            const size_t count = i - page.first + 1;
            if (sizes + entries[i].size() - (count - 1) * prefix <= capacity) {
                sizes += entries[i].size();
                page.prefix = prefix;
                page.end = i + 1;
                continue;
            }
            pages.push_back({i, i, 0, 0});
        }
        sizes = entries[i].size();
        pages.back().end = i + 1;
    }
    return pages;
}

// The key of an entry: its bytes before the row pointer.
std::string_view keyOf(const std::string& entry) {
    return std::string_view(entry).substr(0, entry.size() - index_entry::kRowPointerSize);
}

// The first eight bytes of an entry as a number that orders as they do.
uint64_t leadingBytes(const std::string& entry) {
    uint64_t value = 0;
    for (size_t i = 0; i < 8; ++i) {
        value = (value << 8) | (i < entry.size() ? static_cast<uint8_t>(entry[i]) : 0);
    }
    return value;
}

// Sorts entries bytewise: by their leading bytes as numbers first (no
// indirection), the whole bytes only where those are equal.
void sortEntries(std::vector<std::string>& entries) {
    std::vector<std::pair<uint64_t, uint32_t>> order(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        order[i] = {leadingBytes(entries[i]), static_cast<uint32_t>(i)};
    }
    std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return entries[a.second] < entries[b.second];
    });
    std::vector<std::string> sorted;
    sorted.reserve(entries.size());
    for (const auto& [leading, at] : order) sorted.push_back(std::move(entries[at]));
    entries = std::move(sorted);
}

// The entries as read, less those removed, and those added, in order.
std::vector<std::string> mergeEntries(std::vector<std::string> entries, std::vector<std::string> added,
                                      const std::set<std::string>& removed) {
    std::vector<std::string> all;
    all.reserve(entries.size() + added.size());
    auto kept = [&](const std::string& entry) { return removed.count(entry) == 0; };
    auto from = entries.begin();
    for (std::string& entry : added) {
        for (; from != entries.end() && *from < entry; ++from) {
            if (kept(*from)) all.push_back(std::move(*from));
        }
        all.push_back(std::move(entry));
    }
    for (; from != entries.end(); ++from) {
        if (kept(*from)) all.push_back(std::move(*from));
    }
    return all;
}

}  // namespace

void initIndexLeaf(MutablePage page, const FormatLayout& layout, uint32_t tablePage) {
    MutableByteView& bytes = page.bytes();
    bytes.fill(0, layout.pageSize, 0);
    bytes.setU8(0, page_type::kIndexLeaf);
    bytes.setU8(1, kPageMark);
    bytes.setU16(layout.dataFreeSpaceOffset,
                 static_cast<uint16_t>(layout.pageSize - layout.indexFirstEntryOffset));
    bytes.setU32(layout.dataOwnerOffset, tablePage);
}

IndexUpdater::IndexUpdater(PageAccess& pages, const TableDefinition& table)
    : pages_(pages), table_(table) {
    for (const auto& index : table.realIndexes) {
        Tree tree;
        tree.index = &index;
        tree.name = indexName(table, index);
        trees_.push_back(std::move(tree));
    }
}

void IndexUpdater::load(Tree& tree) {
    if (tree.loaded) return;
    tree.loaded = true;
    const FormatLayout& layout = pages_.layout();
    PageReader read = [this](uint32_t number) { return pages_.read(number); };
    std::set<uint32_t> pages;
    // Every node page and the children it names.
    std::function<void(uint32_t)> visit = [&](uint32_t number) {
        if (number == 0 || number >= pages_.pageCount() || !pages.insert(number).second) return;
        IndexPage page(read(number), layout);
        if (page.isLeaf()) return;
        for (const auto& entry : page.entries()) visit(entry.childPage);
        visit(page.tailPage());
    };
    visit(tree.index->firstPage);
    IndexLeafWalk walk(read, pages_.pageCount(), layout, tree.index->firstPage);
    while (auto leaf = walk.nextLeaf()) {
        pages.insert(leaf->number());
        for (const auto& entry : leaf->entries()) {
            Entry bytes(entry.key.begin(), entry.key.end());
            appendBigEndian(bytes, entry.rowPage, 3);
            bytes.push_back(static_cast<char>(entry.rowSlot));
            tree.entries.push_back(std::move(bytes));
        }
    }
    std::sort(tree.entries.begin(), tree.entries.end());
    tree.pages.push_back(tree.index->firstPage);
    for (uint32_t number : pages) {
        if (number != tree.index->firstPage) tree.pages.push_back(number);
    }
}

IndexUpdater::Entry IndexUpdater::entryFor(Tree& tree, std::span<const Value> values,
                                           RowLocation location, bool forAdding) const {
    const RealIndex& index = *tree.index;
    if (forAdding && index.isRequired()) {
        for (const auto& column : index.columns) {
            if (valueOf(table_, values, column.columnNumber).isNull()) {
                throw UsageError("index '" + tree.name + "' does not allow Null in column '" +
                                 table_.columnByNumber(column.columnNumber)->name + "'");
            }
        }
    }
    bool exact = true;
    encodeIndexKeyInto(keyScratch_, table_, index, values, pages_.layout().version, &exact);
    const std::vector<uint8_t>& key = keyScratch_;
    Entry entry(key.begin(), key.end());
    if (forAdding && !exact) {
        throw UsageError("index '" + tree.name + "': the sort codes of " +
                         valuesText(table_, index, values) + " are not known to this engine");
    }
    if (forAdding && entry.size() > kMaxKeyBytes) {
        throw UsageError("index '" + tree.name + "': the key of " + valuesText(table_, index, values) +
                         " takes " + std::to_string(entry.size()) + " bytes, more than the " +
                         std::to_string(kMaxKeyBytes) + " an entry holds");
    }
    appendBigEndian(entry, location.page, 3);
    entry.push_back(static_cast<char>(static_cast<uint8_t>(location.slot)));
    return entry;
}

bool IndexUpdater::holdsKey(Tree& tree, std::string_view key) {
    auto found = std::lower_bound(tree.entries.begin(), tree.entries.end(), key,
                                  [](const Entry& e, std::string_view k) { return std::string_view(e) < k; });
    for (; found != tree.entries.end() && keyOf(*found) == key; ++found) {
        if (tree.removed.count(*found) == 0) return true;
    }
    if (tree.addedRising) {
        if (tree.added.empty() || key > tree.lastAddedKey) return false;
        tree.addedRising = false;
        for (const Entry& entry : tree.added) tree.addedKeys.insert(keyOf(entry));
    }
    return tree.addedKeys.count(key) != 0;
}

void IndexUpdater::add(std::span<const Value> values, RowLocation location) {
    for (Tree& tree : trees_) {
        const RealIndex& index = *tree.index;
        const bool allNull = allIndexColumnsNull(table_, index, values);
        if (index.ignoresNulls() && allNull) {
            continue;
        }
        load(tree);
        Entry entry = entryFor(tree, values, location, true);
        if (index.isUnique() && !allNull) {
            if (holdsKey(tree, keyOf(entry))) {
                throw UsageError("index '" + tree.name + "' is unique and already holds " +
                                 valuesText(table_, index, values));
            }
        }
        tree.added.push_back(std::move(entry));
        if (index.isUnique() && !allNull) {
            const std::string_view key = keyOf(tree.added.back());
            if (tree.addedRising) {
                tree.lastAddedKey = key;
            } else {
                tree.addedKeys.insert(key);
            }
        }
        tree.changed = true;
    }
}

void IndexUpdater::remove(std::span<const Value> values, RowLocation location) {
    for (Tree& tree : trees_) {
        load(tree);
        Entry entry = entryFor(tree, values, location, false);
        if (!std::binary_search(tree.entries.begin(), tree.entries.end(), entry)) {
            // A key this engine does not compute as Access did (a text of
            // unknown sort codes): the row's entry found by its row pointer.
            const std::string_view pointer = std::string_view(entry).substr(keyOf(entry).size());
            for (const Entry& held : tree.entries) {
                if (std::string_view(held).substr(keyOf(held).size()) == pointer) entry = held;
            }
        }
        tree.removed.insert(std::move(entry));
        tree.changed = true;
    }
}

void IndexUpdater::finish() {
    for (Tree& tree : trees_) {
        if (!tree.changed) continue;
        std::vector<Entry> added(std::make_move_iterator(tree.added.begin()),
                                 std::make_move_iterator(tree.added.end()));
        if (!std::is_sorted(added.begin(), added.end())) sortEntries(added);
        if (tree.entries.empty()) {
            tree.entries = std::move(added);
        } else {
            tree.entries = mergeEntries(std::move(tree.entries), std::move(added), tree.removed);
        }
        tree.added.clear();
        tree.addedRising = true;
        tree.lastAddedKey = {};
        tree.addedKeys.clear();
        tree.removed.clear();
        write(tree);
        tree.changed = false;
    }
}

void IndexUpdater::write(Tree& tree) {
    const FormatLayout& layout = pages_.layout();
    const size_t capacity = layout.pageSize - layout.indexFirstEntryOffset;
    std::vector<uint32_t> pool(tree.pages.begin() + 1, tree.pages.end());
    std::reverse(pool.begin(), pool.end());  // taken from the back: lowest first
    const RealIndex& index = *tree.index;
    auto takePage = [&]() {
        if (!pool.empty()) {
            uint32_t number = pool.back();
            pool.pop_back();
            return number;
        }
        uint32_t number = pages_.allocate();
        markPagesInUse(pages_, number, number + 1);
        if (index.usageMap != 0) setUsageMapBit(pages_, index.usageMap, number, true);
        tree.pages.push_back(number);
        return number;
    };
    auto writePage = [&](const std::vector<std::string>& entries, const PagePlan& plan, bool leaf,
                         uint8_t level, uint32_t prev, uint32_t next) {
        MutablePage page = pages_.modify(plan.number);
        MutableByteView& bytes = page.bytes();
        bytes.fill(0, layout.pageSize, 0);
        bytes.setU8(0, leaf ? page_type::kIndexLeaf : page_type::kIndexNode);
        bytes.setU8(1, kPageMark);
        bytes.setU32(layout.dataOwnerOffset, table_.firstPage);
        bytes.setU32(layout.indexPrevPageOffset, prev);
        bytes.setU32(layout.indexNextPageOffset, next);
        bytes.setU8(layout.indexLevelOffset, level);
        bytes.setU16(layout.indexPrefixLengthOffset, static_cast<uint16_t>(plan.prefix));
        size_t at = layout.indexFirstEntryOffset;
        for (size_t i = plan.first; i < plan.end; ++i) {
            const size_t skip = i == plan.first ? 0 : plan.prefix;
            bytes.write(at, bytesOf(entries[i]).subspan(skip));
            at += entries[i].size() - skip;
            const size_t bit = at - layout.indexFirstEntryOffset;  // the next start, or the end
            const size_t mapByte = layout.indexBitmapOffset + bit / 8;
            bytes.setU8(mapByte, static_cast<uint8_t>(page.view().u8(mapByte) | (1u << (bit % 8))));
        }
        bytes.setU16(layout.dataFreeSpaceOffset, static_cast<uint16_t>(layout.pageSize - at));
    };

    const std::vector<std::string>* entries = &tree.entries;
    std::vector<std::string> above;  // the entries of the level being written, above the leaves
    std::vector<PagePlan> level = pack(*entries, capacity);
    bool leaf = true;
    uint8_t depth = 0;
    while (true) {
        const bool root = level.size() == 1;
        for (auto& plan : level) plan.number = root ? index.firstPage : takePage();
        for (size_t i = 0; i < level.size(); ++i) {
            writePage(*entries, level[i], leaf, depth, i == 0 ? 0 : level[i - 1].number,
                      i + 1 == level.size() ? 0 : level[i + 1].number);
        }
        if (root) break;
        std::vector<std::string> next;
        for (const auto& plan : level) {
            std::string entry = (*entries)[plan.end - 1];
            if (!leaf) entry.resize(entry.size() - index_entry::kChildPageSize);
            appendBigEndian(entry, plan.number, index_entry::kChildPageSize);
            next.push_back(std::move(entry));
        }
        above = std::move(next);
        entries = &above;
        level = pack(above, capacity);
        leaf = false;
        ++depth;
    }
    for (uint32_t unused : pool) {
        if (index.usageMap != 0) setUsageMapBit(pages_, index.usageMap, unused, false);
    }
    tree.pages.erase(std::remove_if(tree.pages.begin(), tree.pages.end(),
                                    [&](uint32_t p) {
                                        return std::find(pool.begin(), pool.end(), p) != pool.end();
                                    }),
                     tree.pages.end());
}

}  // namespace jet::wr
