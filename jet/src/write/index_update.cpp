#include "write/index_update.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "jet/csv_export.h"
#include "jet/error.h"
#include "read/index_key.h"

namespace jet::wr {

namespace {

// Index entries of more key bytes are cut short by Access with a digest of
// the rest, which this engine does not write.
constexpr size_t kMaxKeyBytes = 510;

std::string indexName(const TableDefinition& table, const RealIndex& index) {
    for (const auto& logical : table.indexes) {
        if (logical.realIndex == index.number) return logical.name;
    }
    return "#" + std::to_string(index.number);
}

// Columns are mostly numbered by their position: that one is tried first.
const Value& valueOf(const TableDefinition& table, std::span<const Value> values, uint16_t number) {
    if (number < table.columns.size() && number < values.size() && table.columns[number].number == number) {
        return values[number];
    }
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

// Eight bytes at a time, each word mixed in by a multiplication. The high
// half, the best mixed, picks a key's slot; the low half, with the high
// one folded in (it alone depends only on the words' low halves), tells
// keys in the same slots apart before their bytes are compared.
uint64_t keyHash(std::string_view key) {
    uint64_t hash = key.size();
    size_t at = 0;
    for (; at + 8 <= key.size(); at += 8) {
        uint64_t word = 0;
        std::memcpy(&word, key.data() + at, 8);
        hash = (hash ^ word) * 0x9e3779b97f4a7c15;
    }
    uint64_t rest = 0;
    std::memcpy(&rest, key.data() + at, key.size() - at);
    hash = (hash ^ rest) * 0x9e3779b97f4a7c15;
    return hash ^ (hash >> 32);
}

// The first eight bytes of an entry, most significant first (zeros past
// its end).
uint64_t leadingBytes(std::string_view entry) {
    std::array<uint8_t, 8> bytes{};
    std::memcpy(bytes.data(), entry.data(), std::min(entry.size(), bytes.size()));
    uint64_t value = 0;
    for (uint8_t byte : bytes) value = value << 8 | byte;
    return value;
}

// The key of an entry: its bytes before the row pointer.
std::string_view keyOf(const std::string& entry) {
    return std::string_view(entry).substr(0, entry.size() - index_entry::kRowPointerSize);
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

IndexBTree& IndexUpdater::open(Tree& tree) {
    if (!tree.pages) {
        tree.pages = std::make_unique<IndexBTree>(pages_, tree.index->firstPage, tree.index->usageMap,
                                                  table_.firstPage);
    }
    tree.pages->trim();
    return *tree.pages;
}

void IndexUpdater::entryInto(const Tree& tree, std::span<const Value> values, RowLocation location,
                            bool forAdding, std::string& entry) const {
    const RealIndex& index = *tree.index;
    if (forAdding && index.isRequired()) {
        for (const auto& column : index.columns) {
            if (valueOf(table_, values, column.columnNumber).isNull()) {
                const std::string& name = table_.columnByNumber(column.columnNumber)->name;
                throw ConstraintError("index '" + tree.name + "' does not allow Null in column '" + name + "'",
                                      tree.name, "Null in " + name);
            }
        }
    }
    bool exact = true;
    encodeIndexKeyInto(keyScratch_, table_, index, values, pages_.layout().version, &exact);
    entry.assign(reinterpret_cast<const char*>(keyScratch_.data()), keyScratch_.size());
    if (forAdding && !exact) {
        throw UsageError("index '" + tree.name + "': the sort codes of " +
                         valuesText(table_, index, values) + " are not known to this engine");
    }
    if (forAdding && entry.size() > kMaxKeyBytes) {
        throw UsageError("index '" + tree.name + "': the key of " + valuesText(table_, index, values) +
                         " takes " + std::to_string(entry.size()) + " bytes, more than the " +
                         std::to_string(kMaxKeyBytes) + " an entry holds");
    }
    const size_t keySize = entry.size();
    entry.resize(keySize + index_entry::kRowPointerSize);
    entry[keySize] = static_cast<char>(static_cast<uint8_t>(location.page >> 16));
    entry[keySize + 1] = static_cast<char>(static_cast<uint8_t>(location.page >> 8));
    entry[keySize + 2] = static_cast<char>(static_cast<uint8_t>(location.page));
    entry[keySize + 3] = static_cast<char>(static_cast<uint8_t>(location.slot));
}

size_t IndexUpdater::keySlot(const Tree& tree, std::string_view key) {
    const uint64_t hash = keyHash(key);
    const size_t mask = tree.waitingKeys.size() - 1;
    for (size_t slot = (hash >> 32) & mask;; slot = (slot + 1) & mask) {
        const uint64_t held = tree.waitingKeys[slot];
        const auto place = static_cast<uint32_t>(held);
        if (place == 0) return slot;
        if (held >> 32 == (hash & 0xFFFFFFFF) && keyOf(tree.waiting[place - 1]) == key) return slot;
    }
}

bool IndexUpdater::holdsKey(Tree& tree, std::string_view key) {
    const bool waits = !tree.waitingKeys.empty() && tree.waitingKeys[keySlot(tree, key)] != 0;
    return waits || open(tree).holdsKey(key);
}

// The table stays at most half full: it doubles (from 16 slots) as
// entries come, so that a single row takes little.
void IndexUpdater::rememberKey(Tree& tree, uint32_t place) {
    if (2 * tree.waitingCount > tree.waitingKeys.size()) {
        const std::vector<uint64_t> held = std::move(tree.waitingKeys);
        tree.waitingKeys.assign(std::max<size_t>(16, 2 * held.size()), 0);
        for (uint64_t slot : held) {
            const auto at = static_cast<uint32_t>(slot);
            if (at != 0) tree.waitingKeys[keySlot(tree, keyOf(tree.waiting[at - 1]))] = slot;
        }
    }
    const std::string_view key = keyOf(tree.waiting[place - 1]);
    tree.waitingKeys[keySlot(tree, key)] = (keyHash(key) & 0xFFFFFFFF) << 32 | place;
}

void IndexUpdater::add(std::span<const Value> values, RowLocation location) {
    // Every index's entry and check first, so that a refused row leaves
    // every index as it was.
    for (Tree& tree : trees_) {
        const RealIndex& index = *tree.index;
        const bool allNull = allIndexColumnsNull(table_, index, values);
        tree.adds = !(index.ignoresNulls() && allNull);
        if (!tree.adds) continue;
        if (tree.waitingCount == tree.waiting.size()) tree.waiting.emplace_back();
        std::string& entry = tree.waiting[tree.waitingCount];
        entryInto(tree, values, location, true, entry);
        tree.keepsUnique = index.isUnique() && !allNull;
        if (tree.keepsUnique && holdsKey(tree, keyOf(entry))) {
            const std::string held = valuesText(table_, index, values);
            throw ConstraintError("index '" + tree.name + "' is unique and already holds " + held, tree.name,
                                  held);
        }
    }
    // A tree's first entry goes in at once: its root page is read then, and
    // found damaged with the row that first reaches it.
    bool firstEntry = false;
    for (Tree& tree : trees_) {
        if (!tree.adds) continue;
        ++tree.waitingCount;
        if (tree.keepsUnique) rememberKey(tree, static_cast<uint32_t>(tree.waitingCount));
        firstEntry = firstEntry || !tree.pages;
    }
    if (++waitingRows_ == kWaitingRows || firstEntry) insertWaiting();
}

void IndexUpdater::insertWaiting() {
    for (Tree& tree : trees_) {
        if (tree.waitingCount == 0) continue;
        // Each entry with its first eight bytes as a number (zeros past its
        // end): a smaller number is a smaller entry, equal ones compare
        // whole. No two entries are equal: their row pointers differ.
        order_.clear();
        for (uint32_t at = 0; at < tree.waitingCount; ++at) order_.push_back({leadingBytes(tree.waiting[at]), at});
        auto before = [&](const Waiting& a, const Waiting& b) {
            if (a.leading != b.leading) return a.leading < b.leading;
            return bytesBefore(tree.waiting[a.at], tree.waiting[b.at]);
        };
        if (!std::is_sorted(order_.begin(), order_.end(), before)) std::sort(order_.begin(), order_.end(), before);
        for (const Waiting& waiting : order_) open(tree).insert(tree.waiting[waiting.at]);
        tree.waitingCount = 0;
        std::fill(tree.waitingKeys.begin(), tree.waitingKeys.end(), 0);
    }
    waitingRows_ = 0;
}

void IndexUpdater::remove(std::span<const Value> values, RowLocation location) {
    insertWaiting();
    for (Tree& tree : trees_) {
        const RealIndex& index = *tree.index;
        if (index.ignoresNulls() && allIndexColumnsNull(table_, index, values)) continue;
        std::string entry;
        entryInto(tree, values, location, false, entry);
        IndexBTree& pages = open(tree);
        if (pages.erase(entry)) continue;
        // A key this engine does not compute as Access did (a text of
        // unknown sort codes): the row's entry found by its row pointer.
        const std::string found = pages.entryOfRow(std::string_view(entry).substr(keyOf(entry).size()));
        if (!found.empty()) pages.erase(found);
    }
}

void IndexUpdater::finish() {
    insertWaiting();
    for (Tree& tree : trees_) {
        if (tree.pages) tree.pages->flush();
    }
}

}  // namespace jet::wr
