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

namespace jet {

namespace {

using RowPointer = std::pair<uint32_t, uint16_t>;  // data page, slot

struct ExpectedEntry {
    std::vector<uint8_t> key;
    bool exact = true;  // false: a text held characters the code tables lack
    bool met = false;
};

std::string rowText(RowPointer row) {
    return "row " + std::to_string(row.second) + " of page " + std::to_string(row.first);
}

std::string hexText(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes) {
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

// Every row of the table with its values.
std::map<RowPointer, std::vector<Value>> readRows(PageFile& file, const FormatLayout& layout,
                                                  const TableDefinition& table) {
    const auto origins = movedRowOrigins(file, layout, table);
    std::map<RowPointer, std::vector<Value>> rows;
    TableScan scan(file, layout, table);
    while (scan.next()) {
        RowPointer at{scan.location().page, scan.location().slot};
        if (auto origin = origins.find(at); origin != origins.end()) {
            at = origin->second;
        }
        rows[at] = decodeRow(file, layout, table, scan.row());
    }
    return rows;
}

// Entries sort by their whole bytes: the key, then the row pointer.
std::vector<uint8_t> entryBytes(const IndexEntry& entry) {
    std::vector<uint8_t> bytes = entry.key;
    bytes.insert(bytes.end(), {static_cast<uint8_t>(entry.rowPage >> 16),
                               static_cast<uint8_t>(entry.rowPage >> 8),
                               static_cast<uint8_t>(entry.rowPage), entry.rowSlot});
    return bytes;
}

class IndexChecker {
public:
    IndexChecker(Database& database, const TableDefinition& table, const RealIndex& index,
                 std::string name, std::vector<std::string>& findings)
        : database_(database), table_(table), index_(index), findings_(findings),
          prefix_("table '" + table.name + "', index '" + name + "'") {}

    void run(const std::map<RowPointer, std::vector<Value>>& rows) {
        expectEntries(rows);
        try {
            IndexLeafWalk walk(database_.pages(), database_.layout(), index_.firstPage);
            while (auto leaf = walk.nextLeaf()) {
                for (const auto& entry : leaf->entries()) {
                    checkEntry(leaf->number(), entry);
                }
            }
        } catch (const FormatError& e) {
            findings_.push_back(prefix_ + ": " + e.what());
        }
        for (const auto& [row, expected] : expected_) {
            if (!expected.met) {
                findings_.push_back(prefix_ + ": " + rowText(row) + " has no entry");
            }
        }
    }

private:
    void expectEntries(const std::map<RowPointer, std::vector<Value>>& rows) {
        for (const auto& [row, values] : rows) {
            if (index_.ignoresNulls() && allIndexColumnsNull(table_, index_, values)) {
                continue;
            }
            ExpectedEntry entry;
            entry.key = encodeIndexKey(table_, index_, values, database_.version(), &entry.exact);
            expected_.emplace(row, std::move(entry));
        }
    }

    void checkEntry(uint32_t page, const IndexEntry& entry) {
        const RowPointer row{entry.rowPage, entry.rowSlot};
        const std::string at = prefix_ + ", page " + std::to_string(page) + ": entry for " + rowText(row);
        std::vector<uint8_t> bytes = entryBytes(entry);
        if (hasPrevious_ && bytes < previous_) {
            findings_.push_back(at + " is out of order");
        }
        hasPrevious_ = true;
        previous_ = std::move(bytes);
        auto expected = expected_.find(row);
        if (expected == expected_.end() || expected->second.met) {
            findings_.push_back(at + (expected == expected_.end()
                                          ? " is extra: the table has no such row"
                                          : " is extra: its row has an entry already"));
            return;
        }
        expected->second.met = true;
        if (expected->second.exact && expected->second.key != entry.key) {
            findings_.push_back(at + " differs: it holds " + hexText(entry.key) +
                                ", the row gives " + hexText(expected->second.key));
        }
    }

    Database& database_;
    const TableDefinition& table_;
    const RealIndex& index_;
    std::vector<std::string>& findings_;
    std::string prefix_;
    std::map<RowPointer, ExpectedEntry> expected_;
    bool hasPrevious_ = false;
    std::vector<uint8_t> previous_;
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
        const TableDefinition table = readTableDefinition(database.pages(), database.layout(),
                                                          entry.definitionPage(), entry.name);
        if (table.realIndexes.empty()) {
            return;
        }
        const auto rows = readRows(database.pages(), database.layout(), table);
        for (const auto& index : table.realIndexes) {
            IndexChecker(database, table, index, realIndexName(table, index), findings).run(rows);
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
