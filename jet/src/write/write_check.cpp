#include "write/write_check.h"

#include <string>

#include "jet/catalog.h"
#include "jet/database.h"
#include "read/code_page.h"
#include "read/data_page.h"
#include "read/database_internals.h"
#include "read/page_file.h"
#include "read/structure_check.h"
#include "read/usage_map.h"

namespace jet::wr {

namespace {

bool isWritten(uint32_t definitionPage, std::initializer_list<const TableDefinition*> written) {
    for (const TableDefinition* table : written) {
        if (table->firstPage == definitionPage) return true;
    }
    return false;
}

// Another table's definition and every map it holds; its rows are not read.
void checkOtherTable(PageFile& file, const FormatLayout& layout, const CatalogEntry& entry) {
    try {
        checkDefinition(file, layout,
                        readTableDefinition(file, RowFormat{layout, CodePage::windows1252()}, entry.definitionPage(), entry.name));
    } catch (const FormatError& e) {
        throw FormatError("table '" + entry.name + "': " + e.what());
    }
}

}  // namespace

void checkWrittenTable(PageFile& file, const FormatLayout& layout, const TableDefinition& table) {
    checkDefinition(file, layout, table);
    checkDataPageClaims(file, layout, table, table.freeMap, "free space map");
    // The writer opens only Jet 4 files, whose texts are UTF-16.
    DataPageCheck rows(file, RowFormat{layout, CodePage::windows1252()}, table);
    for (uint32_t number : readUsageMap(file, layout, table.freeMap)) {
        rows.check(DataPage(file.page(number), layout));
    }
}

void checkFileForWrite(Database& database, std::initializer_list<const TableDefinition*> written) {
    PageFile& file = DatabaseInternals::pages(database);
    const FormatLayout& layout = database.layout();
    checkWholePages(file);
    for (const TableDefinition* table : written) checkWrittenTable(file, layout, *table);
    checkFreePageMapLength(file, layout);
    Expected<std::vector<CatalogEntry>> catalog = database.catalog();
    if (!catalog) throw FormatError(catalog.error().cause());
    for (const CatalogEntry& entry : *catalog) {
        if (entry.type != object_type::kTable || isWritten(entry.definitionPage(), written)) continue;
        checkOtherTable(file, layout, entry);
    }
}

}  // namespace jet::wr
