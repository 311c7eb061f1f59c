// The page-level pieces of the writer: rows on a data page (adding,
// deleting with the page compacted and the other slots kept, replacing),
// and usage maps that move their first page or turn indirect.
#include <gtest/gtest.h>

#include <algorithm>

#include "jet/create_database.h"
#include "jet/create_table_definition.h"
#include "jet/write_bytes.h"
#include "jet/write_table_append.h"
#include "jet/write_data_page.h"
#include "jet/write_usage_map.h"

namespace {

using namespace jet::wr;

class Pages : public PageAccess {
public:
    Pages() = default;
    explicit Pages(const std::vector<uint8_t>& image) {
        for (size_t at = 0; at < image.size(); at += 4096) pages_.emplace_back(image.begin() + at, image.begin() + at + 4096);
    }
    uint32_t pageSize() const override { return 4096; }
    uint32_t pageCount() const override { return static_cast<uint32_t>(pages_.size()); }
    std::span<const uint8_t> read(uint32_t p) override { return pages_.at(p); }
    std::span<uint8_t> modify(uint32_t p) override { return pages_.at(p); }
    uint32_t allocate() override {
        pages_.emplace_back(4096, 0);
        return pageCount() - 1;
    }

private:
    std::vector<std::vector<uint8_t>> pages_;
};

std::vector<uint8_t> row(size_t length, uint8_t fill) { return std::vector<uint8_t>(length, fill); }

std::vector<uint8_t> bytesOf(std::span<const uint8_t> page, uint16_t slot) {
    RowSpan r = rowSpan(page, slot);
    return {page.begin() + r.start, page.begin() + r.start + r.length};
}

TEST(JetWritePages, DeleteCompactsThePageAndKeepsTheOtherSlots) {
    std::vector<uint8_t> page(4096);
    initDataPage(page, 7);
    ASSERT_EQ(addRow(page, row(100, 0xA1)), 0);
    ASSERT_EQ(addRow(page, row(50, 0xB2)), 1);
    ASSERT_EQ(addRow(page, row(30, 0xC3)), 2);
    ASSERT_EQ(addRow(page, row(20, 0xD4)), 3);
    EXPECT_EQ(get16(page, 2), 4096 - 14 - 8 - 200);

    EXPECT_EQ(deleteRow(page, 1), 50u);
    EXPECT_EQ(slotWord(page, 1) & 0xC000, 0xC000);
    EXPECT_EQ(rowSpan(page, 1).length, 0u);
    EXPECT_EQ(get16(page, 2), 4096 - 14 - 8 - 150);
    EXPECT_EQ(bytesOf(page, 0), row(100, 0xA1));
    EXPECT_EQ(bytesOf(page, 2), row(30, 0xC3));
    EXPECT_EQ(bytesOf(page, 3), row(20, 0xD4));

    // Deleting the row just above an empty slot moves that slot along.
    EXPECT_EQ(deleteRow(page, 0), 100u);
    EXPECT_EQ(rowSpan(page, 1).length, 0u);
    EXPECT_EQ(bytesOf(page, 2), row(30, 0xC3));
    EXPECT_EQ(bytesOf(page, 3), row(20, 0xD4));
    EXPECT_EQ(roomForRow(page), 4096u - 14 - 10 - 50);

    ASSERT_EQ(addRow(page, row(40, 0xE5)), 4);
    EXPECT_EQ(bytesOf(page, 4), row(40, 0xE5));
    EXPECT_EQ(bytesOf(page, 3), row(20, 0xD4));
}

TEST(JetWritePages, FullPageRefusesAndReplaceRelaysTheRows) {
    std::vector<uint8_t> page(4096);
    initDataPage(page, 7);
    ASSERT_TRUE(addRow(page, row(4000, 1)));
    EXPECT_FALSE(addRow(page, row(100, 2)));
    ASSERT_TRUE(addRow(page, row(70, 3)));
    EXPECT_TRUE(replaceRow(page, 0, row(10, 9)));
    EXPECT_EQ(bytesOf(page, 0), row(10, 9));
    EXPECT_EQ(bytesOf(page, 1), row(70, 3));
    EXPECT_EQ(get16(page, 2), 4096 - 14 - 4 - 80);
    EXPECT_FALSE(replaceRow(page, 0, row(4050, 9)));
}

TEST(JetWritePages, UsageMapMovesItsStartThenTurnsIndirect) {
    Pages pages;
    for (int i = 0; i < 3; ++i) pages.allocate();
    initDataPage(pages.modify(2), 0);
    addRow(pages.modify(2), emptyUsageMapRow());
    const uint32_t map = rowPointer(2, 0);

    setUsageMapBit(pages, map, 1000, true);
    setUsageMapBit(pages, map, 1100, true);  // the inline map starts at 1000 now
    EXPECT_EQ(pages.read(2)[rowSpan(pages.read(2), 0).start], 0x00);
    EXPECT_EQ(usageMapPages(pages, map), (std::vector<uint32_t>{1000, 1100}));

    setUsageMapBit(pages, map, 40000, true);  // beyond 512 pages of one inline map
    EXPECT_EQ(pages.read(2)[rowSpan(pages.read(2), 0).start], 0x01);
    EXPECT_EQ(usageMapPages(pages, map), (std::vector<uint32_t>{1000, 1100, 40000}));
    EXPECT_EQ(pages.pageCount(), 5u);  // two bitmap pages (pages 0-32735 and 32736-65471)
    EXPECT_TRUE(usageMapHas(pages, map, 40000));
    setUsageMapBit(pages, map, 1100, false);
    EXPECT_EQ(usageMapPages(pages, map), (std::vector<uint32_t>{1000, 40000}));
}

TEST(JetWritePages, FreePageMapGrowsWithTheFile) {
    Pages pages;
    pages.allocate();
    pages.allocate();
    initDataPage(pages.modify(1), 1);
    addRow(pages.modify(1), freePageMapRow(30));
    addRow(pages.modify(1), emptyUsageMapRow());
    const uint32_t map = rowPointer(1, 0);
    EXPECT_FALSE(usageMapHas(pages, map, 29));
    EXPECT_TRUE(usageMapHas(pages, map, 30));
    markPagesInUse(pages, 30, 40);
    EXPECT_FALSE(usageMapHas(pages, map, 39));
    EXPECT_TRUE(usageMapHas(pages, map, 40));
    markPagesInUse(pages, 40, 900);  // past the 512 pages of the first map
    EXPECT_FALSE(usageMapHas(pages, map, 899));
    EXPECT_TRUE(usageMapHas(pages, map, 900));
    EXPECT_EQ(rowSpan(pages.read(1), 1).length, kUsageMapRowLength);  // the other row survived
}

// An autonumber column left Null gets the next number; a number given
// moves the counter on; the definition page keeps the last one.
TEST(JetWritePages, AutoNumberColumn) {
    jet::DatabaseSchema schema;
    schema.tables.push_back({"T", {{"ID", jet::ColumnType::Long, 0}, {"Name", jet::ColumnType::Text, 10}}});
    Pages pages(jet::buildDatabaseImage(schema, 45000.0));
    // The user table's definition follows the system tables' and the map page.
    uint32_t tdef = 0;
    for (uint32_t p = 6; p < pages.pageCount() && tdef == 0; ++p) {
        if (pages.read(p)[0] == 0x02) tdef = p;
    }
    ASSERT_NE(tdef, 0u);
    jet::TableDefinition def = layoutTable(schema.tables[0], kUserTable);
    def.columns[0].flags |= jet::column_flag::kAutoLong;
    def.firstPage = tdef;
    def.pages = {tdef};
    def.usageMap = get32(pages.read(tdef), 55);
    def.freeMap = get32(pages.read(tdef), 59);
    TableAppender appender(pages, def, {});
    auto idOf = [&pages](jet::RowLocation at) {
        RowSpan r = rowSpan(pages.read(at.page), at.slot);
        return get32(pages.read(at.page), r.start + 2);
    };
    EXPECT_EQ(idOf(appender.append({jet::Value(), jet::Value::text("a")})), 1u);
    EXPECT_EQ(idOf(appender.append({jet::Value(), jet::Value::text("b")})), 2u);
    EXPECT_EQ(idOf(appender.append({jet::Value::longInteger(10), jet::Value::text("c")})), 10u);
    EXPECT_EQ(idOf(appender.append({jet::Value(), jet::Value::text("d")})), 11u);
    appender.finish();
    EXPECT_EQ(get32(pages.read(tdef), 20), 11u);  // autonumber
    EXPECT_EQ(get32(pages.read(tdef), 16), 4u);   // row count
}

}  // namespace
