#include "jet/table_scan.h"

#include "jet/data_page.h"
#include "jet/page_file.h"
#include "jet/usage_map.h"

namespace jet {

std::vector<RowLocation> listRows(PageFile& file, const FormatLayout& layout,
                                  const TableDefinition& table) {
    std::vector<RowLocation> rows;
    for (uint32_t number : readUsageMap(file, layout, table.usageMap)) {
        Page page = file.page(number);
        if (page.type() != page_type::kData) {
            continue;
        }
        DataPage data(std::move(page), layout);
        if (data.owner() != table.firstPage) {
            continue;
        }
        for (uint16_t slot = 0; slot < data.slotCount(); ++slot) {
            if (!DataPage::isPassedOver(data.slotWord(slot))) {
                rows.push_back(RowLocation{number, slot});
            }
        }
    }
    return rows;
}

}  // namespace jet
