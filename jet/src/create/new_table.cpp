#include "create/new_table.h"

#include <optional>

#include "write/data_page.h"
#include "write/index_update.h"
#include "write/usage_map.h"

namespace jet::wr {

namespace {

bool isLongValue(ColumnType t) { return t == ColumnType::Memo || t == ColumnType::Ole; }

}  // namespace

NewTable planNewTable(const TableSchema& schema, uint8_t tableType) {
    NewTable table{layoutTable(schema, tableType), {}};
    for (const Column& c : table.def.columns) {
        if (isLongValue(c.type)) table.longValueMaps.push_back({c.number, 0, 0});
    }
    return table;
}

std::vector<uint32_t*> mapSlotsOf(NewTable& table) {
    std::vector<uint32_t*> slots = {&table.def.usageMap, &table.def.freeMap};
    for (LongValueMaps& m : table.longValueMaps) {
        slots.push_back(&m.usedMap);
        slots.push_back(&m.freeMap);
    }
    for (RealIndex& index : table.def.realIndexes) slots.push_back(&index.usageMap);
    return slots;
}

void placeMapRows(PageAccess& pages, const std::vector<uint32_t*>& slots) {
    const FormatLayout& layout = pages.layout();
    const std::vector<uint8_t> emptyMap = emptyUsageMapRow();
    uint32_t mapPage = 0;
    for (uint32_t* slot : slots) {
        std::optional<uint16_t> row;
        if (mapPage != 0) row = addRow(pages.modify(mapPage), layout, emptyMap);
        if (!row) {
            mapPage = pages.allocate();
            initDataPage(pages.modify(mapPage), layout, 0);
            row = addRow(pages.modify(mapPage), layout, emptyMap);
        }
        *slot = rowPointer(mapPage, *row);
    }
}

void allocateDefinitionPages(PageAccess& pages, NewTable& table) {
    size_t length = encodeTableDefinition(table.def, table.longValueMaps).size();
    uint32_t count = tableDefinitionPageCount(length, pages.pageSize());
    table.def.pages.clear();
    for (uint32_t k = 0; k < count; ++k) table.def.pages.push_back(pages.allocate());
    table.def.firstPage = table.def.pages[0];
}

void createIndexRoots(PageAccess& pages, NewTable& table) {
    for (RealIndex& index : table.def.realIndexes) {
        index.firstPage = pages.allocate();
        initIndexLeaf(pages.modify(index.firstPage), pages.layout(), table.def.firstPage);
        setUsageMapBit(pages, index.usageMap, index.firstPage, true);
    }
}

void writeDefinition(PageAccess& pages, const NewTable& table) {
    std::vector<uint8_t> stream = encodeTableDefinition(table.def, table.longValueMaps);
    auto split = tableDefinitionPages(stream, table.def.pages, pages.pageSize());
    for (size_t k = 0; k < split.size(); ++k) {
        pages.replace(table.def.pages[k]).bytes().write(0, split[k]);
    }
}

}  // namespace jet::wr
