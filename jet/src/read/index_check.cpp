/*
 * Checks every table's real indexes against the table's rows. checkIndexes goes through the
 * catalog, and checkTable reads each table's definition and scans its rows. Each decoded row goes
 * to IndexExpectations::addRow, which encodes the key the row should have in every real index.
 * checkTrees then redirects moved rows to the slots that point at them, sorts each list by row
 * pointer, and hands it to an IndexChecker that walks the leaf chain and matches entries. Problems
 * become text findings in one shared vector; an error in one table is recorded, and checking goes
 * on with the next table.
 */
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
#include "read/index_expectations.h"

namespace jet {

namespace {

std::string rowText(RowPointer row) {
    // For example, slot 3 of page 120 reads "row 3 of page 120".
    return "row " + std::to_string(row.second) + " of page " + std::to_string(row.first);
}

// Two lowercase hex digits per byte, separated by spaces: bytes 0x7F 0x0A give "7f 0a".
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
    // Only data pages listed in the table's usage map and owned by this table (owner equal to its
    // first page) are searched.
    for (uint32_t number : readUsageMap(file, layout, table.usageMap)) {
        Page page = file.page(number);
        if (page.type() != page_type::kData) continue;
        DataPage data(std::move(page), layout);
        if (data.owner() != table.firstPage) continue;
        for (uint16_t slot = 0; slot < data.slotCount(); ++slot) {
            const uint16_t word = data.slotWord(slot);
            // Keeps slots whose kDeleted bits read exactly as kLookupFlag. Such a slot holds a
            // 4-byte pointer to the row's new place at its offset, not the row itself.
            if ((word & row_slot::kDeleted) == row_slot::kLookupFlag) {
                const uint32_t pointer = data.page().view().u32(word & row_slot::kOffsetMask);
                // The key is the row's new place and the value is the slot holding the pointer. A
                // second pointer to the same place overwrites the first.
                origins[{pointerPage(pointer), pointerSlot(pointer)}] = {number, slot};
            }
        }
    }
    return origins;
}

// Packs the page above an 8-bit slot: page 0x1234, slot 5 gives 0x123405. Packed values therefore
// order by page, then by slot.
uint32_t pointerOf(RowPointer row) { return row.first << 8 | row.second; }
RowPointer rowOf(uint32_t pointer) { return {pointerPage(pointer), pointerSlot(pointer)}; }

// Entries sort by their whole bytes: the key, then the row pointer.
void entryBytes(const IndexEntry& entry, std::string& bytes) {
    // The caller's string is reused, so comparing entries costs no allocation per entry. The row
    // page contributes only its low three bytes, followed by the slot byte.
    bytes.assign(entry.key);
    for (uint8_t byte : {static_cast<uint8_t>(entry.rowPage >> 16), static_cast<uint8_t>(entry.rowPage >> 8),
                         static_cast<uint8_t>(entry.rowPage), entry.rowSlot}) {
        bytes.push_back(static_cast<char>(byte));
    }
}

// Matches one real index's leaf entries against its expected entries. expected_ must be sorted by
// row, and met_ marks each expected entry once an entry has matched it. Each checker is built for
// one run.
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
            // A FormatError stops only the walk. The loop below still reports every unmatched row,
            // so a broken tree adds a "has no entry" finding for each row it never reached.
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
        // Binary search, which relies on checkTrees having sorted expected_ by row.
        auto found = std::lower_bound(expected_.begin(), expected_.end(), row,
                                      [](const ExpectedEntry& e, uint32_t r) { return e.row < r; });
        return found != expected_.end() && found->row == row ? &*found : nullptr;
    }

    void checkEntry(uint32_t page, const IndexEntry& entry) {
        const RowPointer row{entry.rowPage, entry.rowSlot};
        // Built only for a finding.
        auto at = [&] { return prefix_ + ", page " + std::to_string(page) + ": entry for " + rowText(row); };
        entryBytes(entry, current_);
        // std::string compares its chars as unsigned bytes, so this matches the byte order the
        // keys are built for.
        if (hasPrevious_ && current_ < previous_) {
            findings_.push_back(at() + " is out of order");
        }
        hasPrevious_ = true;
        // The swap keeps this entry for the next comparison and hands its old buffer back to
        // current_ for reuse.
        std::swap(previous_, current_);
        // The order check runs before this lookup, so even an extra entry becomes the baseline for
        // the next entry's order.
        ExpectedEntry* expected = find(pointerOf(row));
        if (expected == nullptr) {
            findings_.push_back(at() + " is extra: the table has no such row");
            return;
        }
        const size_t position = static_cast<size_t>(expected - expected_.data());
        // When a row has two entries, the first one in leaf order is the match and every later one
        // is reported as extra.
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
    // Several logical indexes can name the same real index; the first one in the table's list
    // gives the name.
    for (const auto& logical : table.indexes) {
        if (logical.realIndex == index.number) {
            return logical.name;
        }
    }
    return "#" + std::to_string(index.number);
}

}  // namespace

// The vector holds one list of expected entries per real index, in the same order as
// table.realIndexes.
IndexExpectations::IndexExpectations(Database& database, const TableDefinition& table)
    : database_(database), table_(table), expected_(table.realIndexes.size()) {
    // The row count of the definition is a good guess (only a guess: the
    // file may be damaged), bounded by what the file can hold.
    const size_t guess =
        std::min<size_t>(table.rowCount, size_t{DatabaseInternals::pages(database).pageCount()} * 256);
    for (auto& entries : expected_) entries.reserve(guess);
}

void IndexExpectations::addRow(uint32_t page, uint16_t slot, const std::vector<Value>& values) {
    for (size_t i = 0; i < table_.realIndexes.size(); ++i) {
        const RealIndex& index = table_.realIndexes[i];
        // An index that ignores nulls gets no entry for a row whose index columns are all null.
        if (index.ignoresNulls() && allIndexColumnsNull(table_, index, values)) continue;
        ExpectedEntry entry;
        entry.row = pointerOf({page, slot});
        encodeIndexKeyInto(key_, table_, index, values, database_.version(), &entry.exact);
        entry.key.assign(key_.begin(), key_.end());
        expected_[i].push_back(std::move(entry));
    }
}

// Moves each list into its checker, so expected_ is used up and this may run only once, after
// every addRow.
void IndexExpectations::checkTrees(const std::map<RowPointer, RowPointer>& moved,
                                   std::vector<std::string>& findings) {
    // Index entries point at the slot that holds a moved row's pointer, not
    // at the row's new place.
    auto byRow = [](const ExpectedEntry& a, const ExpectedEntry& b) { return a.row < b.row; };
    for (auto& entries : expected_) {
        if (!moved.empty()) {
            for (auto& entry : entries) {
                // An entry for a moved row takes the pointer of the slot that points at it, which
                // can break the scan order.
                if (auto origin = moved.find(rowOf(entry.row)); origin != moved.end()) {
                    entry.row = pointerOf(origin->second);
                }
            }
        }
        // Rows come in page and slot order but for moved ones.
        if (!std::is_sorted(entries.begin(), entries.end(), byRow)) {
            std::sort(entries.begin(), entries.end(), byRow);
        }
    }
    for (size_t i = 0; i < table_.realIndexes.size(); ++i) {
        const RealIndex& index = table_.realIndexes[i];
        // Each checker appends its findings to the shared vector; the indexes are checked in
        // definition order.
        IndexChecker(database_, index, table_.name, realIndexName(table_, index), std::move(expected_[i]), findings)
            .run();
    }
}

namespace {

void checkTable(Database& database, const CatalogEntry& entry, std::vector<std::string>& findings) {
    const std::string prefix = "table '" + entry.name + "': ";
    try {
        PageFile& file = DatabaseInternals::pages(database);
        const TableDefinition table =
            readTableDefinition(file, DatabaseInternals::rowFormat(database), entry.definitionPage(), entry.name);
        // A table without real indexes has nothing to check, so its rows are not even scanned.
        if (table.realIndexes.empty()) {
            return;
        }
        IndexExpectations expectations(database, table);
        std::vector<Value> values;
        // values and scratch are reused from row to row to avoid allocating per row.
        std::vector<size_t> scratch;
        TableScan scan(file, database.layout(), table);
        while (scan.next()) {
            decodeRowInto(file, DatabaseInternals::rowFormat(database), table, scan.row(), values, scratch);
            expectations.addRow(scan.location().page, scan.location().slot, values);
        }
        // The moved-row map is built after the scan, and any error it raises is caught below like
        // the others.
        expectations.checkTrees(movedRowOrigins(file, database.layout(), table), findings);
    } catch (const JetError& e) {
        findings.push_back(prefix + e.what());
    }
}

}  // namespace

// Fails only when the catalog cannot be read. Otherwise the result lists findings for the
// catalog's tables; an empty list means every index matched.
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
