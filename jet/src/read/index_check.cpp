#include "jet/index_check.h"

#include <algorithm>
#include <map>
#include <string>

#include "jet/database.h"
#include "read/data_page.h"
#include "read/index_key.h"
#include "read/index_tree.h"
#include "read/page_file.h"
#include "read/row_decoder.h"
#include "read/table_scan.h"
#include "read/usage_map.h"
#include "read/database_internals.h"

namespace jet {

namespace {

using RowPointer = std::pair<uint32_t, uint16_t>;  // data page, slot

// The entry a row gives an index: its pointer (page << 8 | slot) and key.
struct ExpectedEntry {
    uint32_t row = 0;
    std::string key;    // short keys stay inside the string
    bool exact = true;  // false: a text held characters the code tables lack
};

std::string rowText(RowPointer row) {
    return "row " + std::to_string(row.second) + " of page " + std::to_string(row.first);
}

std::string hexText(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        if (!text.empty()) text += ' ';
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

// Where each moved row was first stored: index entries point at the slot
// that holds the pointer, not at the row's new place.
std::map<RowPointer, RowPointer> movedRowOrigins(PageFile& file, const FormatLayout& layout,
                                                 const TableDefinition& table) {
    std::map<RowPointer, RowPointer> origins;
    for (uint32_t number : readUsageMap(file, layout, table.usageMap)) {
        Page page = file.page(number);
        if (page.type() != page_type::kData) continue;
        DataPage data(std::move(page), layout);
        if (data.owner() != table.firstPage) continue;
        for (uint16_t slot = 0; slot < data.slotCount(); ++slot) {
            const uint16_t word = data.slotWord(slot);
            if ((word & row_slot::kDeleted) == row_slot::kLookupFlag) {
                const uint32_t pointer = data.page().view().u32(word & row_slot::kOffsetMask);
                origins[{pointerPage(pointer), pointerSlot(pointer)}] = {number, slot};
            }
        }
    }
    return origins;
}

uint32_t pointerOf(RowPointer row) { return row.first << 8 | row.second; }
RowPointer rowOf(uint32_t pointer) { return {pointerPage(pointer), pointerSlot(pointer)}; }

// The entries every row of the table gives each of its real indexes, in
// row pointer order: one pass over the rows, whose values are not kept.
std::vector<std::vector<ExpectedEntry>> expectedEntries(Database& database, const TableDefinition& table) {
    PageFile& file = DatabaseInternals::pages(database);
    const FormatLayout& layout = database.layout();
    const auto origins = movedRowOrigins(file, layout, table);
    std::vector<std::vector<ExpectedEntry>> expected(table.realIndexes.size());
    // The row count of the definition is a good guess (only a guess: the
    // file may be damaged), bounded by what the file can hold.
    const size_t guess = std::min<size_t>(table.rowCount, size_t{file.pageCount()} * 256);
    for (auto& entries : expected) entries.reserve(guess);
    std::vector<Value> values;
    std::vector<size_t> scratch;
    std::vector<uint8_t> key;
    TableScan scan(file, layout, table);
    while (scan.next()) {
        RowPointer at{scan.location().page, scan.location().slot};
        if (auto origin = origins.find(at); origin != origins.end()) {
            at = origin->second;
        }
        decodeRowInto(file, layout, table, scan.row(), values, scratch);
        for (size_t i = 0; i < table.realIndexes.size(); ++i) {
            const RealIndex& index = table.realIndexes[i];
            if (index.ignoresNulls() && allIndexColumnsNull(table, index, values)) continue;
            ExpectedEntry entry;
            entry.row = pointerOf(at);
            encodeIndexKeyInto(key, table, index, values, database.version(), &entry.exact);
            entry.key.assign(key.begin(), key.end());
            expected[i].push_back(std::move(entry));
        }
    }
    // Rows come in page and slot order but for moved ones.
    auto byRow = [](const ExpectedEntry& a, const ExpectedEntry& b) { return a.row < b.row; };
    for (auto& entries : expected) {
        if (!std::is_sorted(entries.begin(), entries.end(), byRow)) {
            std::sort(entries.begin(), entries.end(), byRow);
        }
    }
    return expected;
}

// Entries sort by their whole bytes: the key, then the row pointer.
void entryBytes(const IndexEntry& entry, std::string& bytes) {
    bytes.assign(entry.key);
    for (uint8_t byte : {static_cast<uint8_t>(entry.rowPage >> 16), static_cast<uint8_t>(entry.rowPage >> 8),
                         static_cast<uint8_t>(entry.rowPage), entry.rowSlot}) {
        bytes.push_back(static_cast<char>(byte));
    }
}

class IndexChecker {
public:
    IndexChecker(Database& database, const RealIndex& index, const std::string& table,
                 const std::string& name, std::vector<ExpectedEntry> expected,
                 std::vector<std::string>& findings)
        : database_(database), index_(index), findings_(findings),
          prefix_("table '" + table + "', index '" + name + "'"), expected_(std::move(expected)),
          met_(expected_.size(), false) {}

    void run() {
        try {
            IndexLeafWalk walk(DatabaseInternals::pages(database_), database_.layout(), index_.firstPage);
            while (auto leaf = walk.nextLeaf()) {
                for (const auto& entry : leaf->entries()) {
                    checkEntry(leaf->number(), entry);
                }
            }
        } catch (const FormatError& e) {
            findings_.push_back(prefix_ + ": " + e.what());
        }
        for (size_t i = 0; i < expected_.size(); ++i) {
            if (!met_[i]) {
                findings_.push_back(prefix_ + ": " + rowText(rowOf(expected_[i].row)) + " has no entry");
            }
        }
    }

private:
    // The expected entry of that row; nullptr when the table has no such row.
    ExpectedEntry* find(uint32_t row) {
        auto found = std::lower_bound(expected_.begin(), expected_.end(), row,
                                      [](const ExpectedEntry& e, uint32_t r) { return e.row < r; });
        return found != expected_.end() && found->row == row ? &*found : nullptr;
    }

    void checkEntry(uint32_t page, const IndexEntry& entry) {
        const RowPointer row{entry.rowPage, entry.rowSlot};
        // Built only for a finding.
        auto at = [&] { return prefix_ + ", page " + std::to_string(page) + ": entry for " + rowText(row); };
        entryBytes(entry, current_);
        if (hasPrevious_ && current_ < previous_) {
            findings_.push_back(at() + " is out of order");
        }
        hasPrevious_ = true;
        std::swap(previous_, current_);
        ExpectedEntry* expected = find(pointerOf(row));
        if (expected == nullptr) {
            findings_.push_back(at() + " is extra: the table has no such row");
            return;
        }
        const size_t position = static_cast<size_t>(expected - expected_.data());
        if (met_[position]) {
            findings_.push_back(at() + " is extra: its row has an entry already");
            return;
        }
        met_[position] = true;
        if (expected->exact && expected->key != entry.key) {
            findings_.push_back(at() + " differs: it holds " + hexText(entry.key) + ", the row gives " +
                                hexText(expected->key));
        }
    }

    Database& database_;
    const RealIndex& index_;
    std::vector<std::string>& findings_;
    std::string prefix_;
    std::vector<ExpectedEntry> expected_;  // by row pointer
    std::vector<bool> met_;
    bool hasPrevious_ = false;
    std::string previous_;  // the whole bytes of the entry before
    std::string current_;
};

// The name of a real index: its first logical index's, or "#N" when none names it.
std::string realIndexName(const TableDefinition& table, const RealIndex& index) {
    for (const auto& logical : table.indexes) {
        if (logical.realIndex == index.number) {
            return logical.name;
        }
    }
    return "#" + std::to_string(index.number);
}

void checkTable(Database& database, const CatalogEntry& entry, std::vector<std::string>& findings) {
    const std::string prefix = "table '" + entry.name + "': ";
    try {
        const TableDefinition table = readTableDefinition(DatabaseInternals::pages(database), database.layout(),
                                                          entry.definitionPage(), entry.name);
        if (table.realIndexes.empty()) {
            return;
        }
        auto expected = expectedEntries(database, table);
        for (size_t i = 0; i < table.realIndexes.size(); ++i) {
            const RealIndex& index = table.realIndexes[i];
            IndexChecker(database, index, table.name, realIndexName(table, index), std::move(expected[i]),
                         findings)
                .run();
        }
    } catch (const JetError& e) {
        findings.push_back(prefix + e.what());
    }
}

}  // namespace

Expected<std::vector<std::string>> checkIndexes(Database& database) {
    auto catalog = database.catalog();
    if (!catalog) {
        return catalog.error();
    }
    std::vector<std::string> findings;
    for (const auto& entry : *catalog) {
        if (entry.type == object_type::kTable) {
            checkTable(database, entry, findings);
        }
    }
    return findings;
}

}  // namespace jet
