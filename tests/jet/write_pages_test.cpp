// The page-level pieces of the writer: rows on a data page (adding,
// deleting with the page compacted and the other slots kept, replacing),
// usage maps that move their first page or turn indirect, and damaged
// slot tables met by the writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "create/table_definition.h"
#include "jet/create_database.h"
#include "read/data_page.h"
#include "read/page_file.h"
#include "write/data_page.h"
#include "write/table_append.h"
#include "write/usage_map.h"

namespace {

using namespace jet::wr;
using jet::Page;

const jet::FormatLayout& kLayout = jet::layoutFor(jet::JetVersion::Jet4);

class Pages : public PageAccess {
public:
    Pages() = default;
    explicit Pages(const std::vector<uint8_t>& image) {
        for (size_t at = 0; at < image.size(); at += 4096) {
            pages_.push_back(std::make_shared<std::vector<uint8_t>>(image.begin() + at, image.begin() + at + 4096));
        }
    }
    const jet::FormatLayout& layout() const override { return kLayout; }
    uint32_t pageCount() const override { return static_cast<uint32_t>(pages_.size()); }
    Page read(uint32_t p) override { return Page(p, pages_.at(p)); }
    MutablePage modify(uint32_t p) override { return MutablePage(p, pages_.at(p)); }
    uint32_t allocate() override {
        pages_.push_back(std::make_shared<std::vector<uint8_t>>(4096, 0));
        return pageCount() - 1;
    }

private:
    std::vector<std::shared_ptr<std::vector<uint8_t>>> pages_;
};

std::vector<uint8_t> row(size_t length, uint8_t fill) { return std::vector<uint8_t>(length, fill); }

MutablePage newDataPage(uint32_t owner) {
    MutablePage page(40, std::make_shared<std::vector<uint8_t>>(4096, 0));
    initDataPage(page, kLayout, owner);
    return page;
}

std::vector<uint8_t> bytesOf(const Page& page, uint16_t slot) {
    std::span<const uint8_t> r = jet::DataPage(page, kLayout).row(slot).all();
    return {r.begin(), r.end()};
}
std::vector<uint8_t> bytesOf(const MutablePage& page, uint16_t slot) { return bytesOf(page.page(), slot); }

uint32_t rowLength(const MutablePage& page, uint16_t slot) {
    return jet::DataPage(page.page(), kLayout).rowBounds(slot).length();
}
uint16_t freeSpace(const MutablePage& page) { return page.view().u16(2); }
uint16_t slotWord(const MutablePage& page, uint16_t slot) {
    return jet::DataPage(page.page(), kLayout).slotWord(slot);
}

TEST(JetWritePages, DeleteCompactsThePageAndKeepsTheOtherSlots) {
    MutablePage page = newDataPage(7);
    ASSERT_EQ(addRow(page, kLayout, row(100, 0xA1)), 0);
    ASSERT_EQ(addRow(page, kLayout, row(50, 0xB2)), 1);
    ASSERT_EQ(addRow(page, kLayout, row(30, 0xC3)), 2);
    ASSERT_EQ(addRow(page, kLayout, row(20, 0xD4)), 3);
    EXPECT_EQ(freeSpace(page), 4096 - 14 - 8 - 200);

    EXPECT_EQ(deleteRow(page, kLayout, 1), 50u);
    EXPECT_EQ(slotWord(page, 1) & 0xC000, 0xC000);
    EXPECT_EQ(rowLength(page, 1), 0u);
    EXPECT_EQ(freeSpace(page), 4096 - 14 - 8 - 150);
    EXPECT_EQ(bytesOf(page, 0), row(100, 0xA1));
    EXPECT_EQ(bytesOf(page, 2), row(30, 0xC3));
    EXPECT_EQ(bytesOf(page, 3), row(20, 0xD4));

    // Deleting the row just above an empty slot moves that slot along.
    EXPECT_EQ(deleteRow(page, kLayout, 0), 100u);
    EXPECT_EQ(rowLength(page, 1), 0u);
    EXPECT_EQ(bytesOf(page, 2), row(30, 0xC3));
    EXPECT_EQ(bytesOf(page, 3), row(20, 0xD4));
    EXPECT_EQ(roomForRow(page.page(), kLayout), 4096u - 14 - 10 - 50);

    ASSERT_EQ(addRow(page, kLayout, row(40, 0xE5)), 4);
    EXPECT_EQ(bytesOf(page, 4), row(40, 0xE5));
    EXPECT_EQ(bytesOf(page, 3), row(20, 0xD4));
}

TEST(JetWritePages, FullPageRefusesAndReplaceRelaysTheRows) {
    MutablePage page = newDataPage(7);
    ASSERT_TRUE(addRow(page, kLayout, row(4000, 1)));
    EXPECT_FALSE(addRow(page, kLayout, row(100, 2)));
    ASSERT_TRUE(addRow(page, kLayout, row(70, 3)));
    EXPECT_TRUE(replaceRow(page, kLayout, 0, row(10, 9)));
    EXPECT_EQ(bytesOf(page, 0), row(10, 9));
    EXPECT_EQ(bytesOf(page, 1), row(70, 3));
    EXPECT_EQ(freeSpace(page), 4096 - 14 - 4 - 80);
    EXPECT_FALSE(replaceRow(page, kLayout, 0, row(4050, 9)));
}

TEST(JetWritePages, UsageMapMovesItsStartThenTurnsIndirect) {
    Pages pages;
    for (int i = 0; i < 3; ++i) pages.allocate();
    initDataPage(pages.modify(2), kLayout, 0);
    addRow(pages.modify(2), kLayout, emptyUsageMapRow());
    const uint32_t map = rowPointer(2, 0);

    setUsageMapBit(pages, map, 1000, true);
    setUsageMapBit(pages, map, 1100, true);  // the inline map starts at 1000 now
    EXPECT_EQ(bytesOf(pages.read(2), 0)[0], 0x00);
    EXPECT_EQ(usageMapPages(pages, map), (std::vector<uint32_t>{1000, 1100}));

    setUsageMapBit(pages, map, 40000, true);  // beyond 512 pages of one inline map
    EXPECT_EQ(bytesOf(pages.read(2), 0)[0], 0x01);
    EXPECT_EQ(usageMapPages(pages, map), (std::vector<uint32_t>{1000, 1100, 40000}));
    EXPECT_EQ(pages.pageCount(), 5u);  // two bitmap pages (pages 0-32735 and 32736-65471)
    EXPECT_TRUE(usageMapHas(pages, map, 40000));
    setUsageMapBit(pages, map, 1100, false);
    EXPECT_EQ(usageMapPages(pages, map), (std::vector<uint32_t>{1000, 40000}));

    // Past what the row's 17 bitmap pages describe: a limit of this engine
    // (which does not grow a map's row), not damage of the file.
    try {
        setUsageMapBit(pages, map, 17 * 32736, true);
        ADD_FAILURE() << "no error";
    } catch (const jet::JetError& e) {
        EXPECT_EQ(e.kind(), jet::ErrorKind::Usage);
        EXPECT_STREQ(e.what(), "usage map on page 2 cannot describe page 556512");
    }
}

TEST(JetWritePages, FreePageMapGrowsWithTheFile) {
    Pages pages;
    pages.allocate();
    pages.allocate();
    initDataPage(pages.modify(1), kLayout, 1);
    addRow(pages.modify(1), kLayout, freePageMapRow(30));
    addRow(pages.modify(1), kLayout, emptyUsageMapRow());
    const uint32_t map = rowPointer(1, 0);
    EXPECT_FALSE(usageMapHas(pages, map, 29));
    EXPECT_TRUE(usageMapHas(pages, map, 30));
    markPagesInUse(pages, 30, 40);
    EXPECT_FALSE(usageMapHas(pages, map, 39));
    EXPECT_TRUE(usageMapHas(pages, map, 40));
    markPagesInUse(pages, 40, 900);  // past the 512 pages of the first map
    EXPECT_FALSE(usageMapHas(pages, map, 899));
    EXPECT_TRUE(usageMapHas(pages, map, 900));
    EXPECT_EQ(bytesOf(pages.read(1), 1).size(), kUsageMapRowLength);  // the other row survived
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
        if (pages.read(p).type() == 0x02) tdef = p;
    }
    ASSERT_NE(tdef, 0u);
    jet::TableDefinition def = layoutTable(schema.tables[0], jet::table_type::kUser);
    def.columns[0].flags |= jet::column_flag::kAutoLong;
    def.firstPage = tdef;
    def.pages = {tdef};
    def.usageMap = pages.read(tdef).view().u32(55);
    def.freeMap = pages.read(tdef).view().u32(59);
    TableAppender appender(pages, def, {});
    auto idOf = [&pages](jet::RowLocation at) {
        return jet::DataPage(pages.read(at.page), kLayout).row(at.slot).u32(2);
    };
    EXPECT_EQ(idOf(appender.append({jet::Value(), jet::Value::text("a")})), 1u);
    EXPECT_EQ(idOf(appender.append({jet::Value(), jet::Value::text("b")})), 2u);
    EXPECT_EQ(idOf(appender.append({jet::Value::longInteger(10), jet::Value::text("c")})), 10u);
    EXPECT_EQ(idOf(appender.append({jet::Value(), jet::Value::text("d")})), 11u);
    appender.finish();
    EXPECT_EQ(pages.read(tdef).view().u32(20), 11u);  // autonumber
    EXPECT_EQ(pages.read(tdef).view().u32(16), 4u);   // row count
}

// One field of a page with four rows changed; every write on the page is
// refused with the reader's message and no byte past the page is touched.
TEST(JetWritePages, DamagedSlotTableIsRefusedOnEveryWrite) {
    struct Case {
        const char* name;
        size_t offset;  // of a u16 in the page
        uint16_t value;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a slot offset past the page", 14 + 2 * 1, 0x1FF0,
         "row 1 of page 40: bounds 8176 to 4046 lie outside the page's row area (22 to 4096)"},
        {"a slot offset inside the slot table", 14 + 2 * 2, 4,
         "row 2 of page 40: bounds 4 to 3946 lie outside the page's row area (22 to 4096)"},
        {"a row count past the page", 12, 3000,
         "page 40: 3000 row slots do not fit on the page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MutablePage page = newDataPage(7);
        for (uint8_t fill : {1, 2, 3, 4}) ASSERT_TRUE(addRow(page, kLayout, row(50 * fill, fill)));
        page.bytes().setU16(c.offset, c.value);
        const std::vector<uint8_t> before(page.view().all().begin(), page.view().all().end());
        auto expectRefused = [&](auto&& write) {
            try {
                write();
                ADD_FAILURE() << "no error";
            } catch (const jet::FormatError& e) {
                EXPECT_EQ(e.what(), c.message);
            }
        };
        expectRefused([&] { deleteRow(page, kLayout, 0); });
        expectRefused([&] { addRow(page, kLayout, row(10, 9)); });
        expectRefused([&] { replaceRow(page, kLayout, 0, row(10, 9)); });
        expectRefused([&] { roomForRow(page.page(), kLayout); });
        EXPECT_TRUE(std::equal(before.begin(), before.end(), page.view().all().begin()));
    }
}

// A handle keeps its page's bytes alive and current while held.
TEST(JetWritePages, HandlesStayValidWhileHeld) {
    Pages pages;
    pages.allocate();
    MutablePage held = pages.modify(0);
    Page reader = pages.read(0);
    for (int i = 0; i < 100; ++i) pages.allocate();  // the page list grows and moves
    held.bytes().setU32(8, 0xDEADBEEF);
    EXPECT_EQ(reader.view().u32(8), 0xDEADBEEFu);
    EXPECT_EQ(pages.read(0).view().u32(8), 0xDEADBEEFu);
}

}  // namespace
