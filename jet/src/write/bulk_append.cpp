#include "write/bulk_append.h"

#include "read/code_page.h"
#include "read/data_page.h"
#include "read/structure_check.h"
#include "read/usage_map.h"

namespace jet::wr {

namespace {

constexpr uint32_t kFreePageMapPage = 1;

// The structures an append goes near, checked before anything changes: the
// file's length (whole pages), the table's definition with its usage maps,
// index roots and long-value maps, every page its free space map offers
// (the page the first rows go onto among them, rows decoded), and the
// file's map of free pages. Not the whole table: that would cost as much
// as reading it. Raises FormatError.
TableDefinition checkedForAppend(PageFile& file, const FormatLayout& layout, TableDefinition definition) {
    checkWholePages(file);
    checkDefinition(file, layout, definition);
    checkDataPageClaims(file, layout, definition, definition.freeMap, "free space map");
    // The writer opens only Jet 4 files, whose texts are UTF-16.
    DataPageCheck rows(file, RowFormat{layout, CodePage::windows1252()}, definition);
    for (uint32_t number : readUsageMap(file, layout, definition.freeMap)) {
        rows.check(DataPage(file.page(number), layout));
    }
    DataPage(file.page(kFreePageMapPage), layout).rowBounds(0);
    return definition;
}

const TableDefinition& writable(const TableDefinition& definition) {
    refuseUnwritableTable(definition);
    return definition;
}

}  // namespace

BulkAppend::BulkAppend(PageFile& file, const FormatLayout& layout, TableDefinition definition)
    : definition_(checkedForAppend(file, layout, std::move(definition))),
      tx_(file, layout),
      appender_(tx_, writable(definition_), readLongValueMaps(tx_, definition_)),
      indexes_(tx_, definition_),
      record_(definition_.columns.size()) {}

void BulkAppend::store() { indexes_.add(record_, appender_.append(record_)); }

void BulkAppend::finish() {
    indexes_.finish();
    appender_.finish();
    tx_.commit();
}

}  // namespace jet::wr
