// Indirect usage maps (kind 1: page numbers of bitmap pages), which large
// files use and the sample files do not: one sample rewritten to use one.
#include <gtest/gtest.h>

#include <sstream>

#include "write/mutable_byte_view.h"
#include "jet/csv_export.h"
#include "jet/database.h"
#include "read/data_page.h"
#include "read/page_file.h"
#include "read/usage_map.h"
#include "test_files.h"
#include "read/database_internals.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct IndirectMap {
    Bytes bytes;
    uint32_t bitmapPage = 0;
    size_t mapRow = 0;  // file offset of the map row
};

// delTestV2000.mdb with the owned-pages map of 'Table' turned into an
// indirect map whose first bitmap page is appended to the file.
IndirectMap withIndirectMap() {
    IndirectMap result;
    result.bytes = jet_test::readBytes(jet_test::samplePath("delTestV2000.mdb"));
    auto db = jet::Database::openMemory(result.bytes, "x.mdb");
    auto def = (*db)->tableDefinition("Table");
    auto& pages = jet::DatabaseInternals::pages(**db);
    const auto& layout = (*db)->layout();
    auto owned = jet::readUsageMap(pages, layout, def->usageMap);

    jet::DataPage holder(pages.page(jet::pointerPage(def->usageMap)), layout);
    auto row = holder.row(jet::pointerSlot(def->usageMap));
    result.mapRow = size_t{holder.number()} * layout.pageSize +
                    (holder.slotWord(jet::pointerSlot(def->usageMap)) & 0x1FFF);
    result.bitmapPage = pages.pageCount();

    Bytes bitmap(layout.pageSize, 0);
    bitmap[0] = jet::page_type::kUsageMap;
    bitmap[1] = 0x01;
    for (uint32_t page : owned) {
        bitmap[4 + page / 8] |= static_cast<uint8_t>(1u << (page % 8));
    }
    result.bytes.insert(result.bytes.end(), bitmap.begin(), bitmap.end());
    std::fill_n(result.bytes.begin() + static_cast<long>(result.mapRow), row.size(), 0);
    result.bytes[result.mapRow] = jet::usage_map::kIndirect;
    jet::MutableByteView(result.bytes, "test file").setU32(result.mapRow + 1, result.bitmapPage);
    return result;
}

std::string exportTable(Bytes bytes) {
    auto db = jet::Database::openMemory(std::move(bytes), "x.mdb");
    std::ostringstream out;
    auto exported = jet::exportCsv(**db, "Table", out);
    return exported ? out.str() : exported.error().message();
}

TEST(UsageMap, IndirectMapFindsTheSamePages) {
    auto file = withIndirectMap();
    EXPECT_EQ(exportTable(file.bytes),
              jet_test::readText(jet_test::samplesDir() / "expected/delTestV2000.mdb/Table.csv"));
}

TEST(UsageMap, IndirectMapErrors) {
    auto wrongType = withIndirectMap();
    wrongType.bytes[size_t{wrongType.bitmapPage} * 4096] = jet::page_type::kData;
    EXPECT_EQ(exportTable(wrongType.bytes),
              "x.mdb: table 'Table': usage map page " + std::to_string(wrongType.bitmapPage) +
                  " is not a usage map page (type 1)");

    // As the second bitmap page, the same bits stand for pages 32736 on.
    auto shifted = withIndirectMap();
    jet::MutableByteView(shifted.bytes, "test file").setU32(shifted.mapRow + 1, 0);
    jet::MutableByteView(shifted.bytes, "test file").setU32(shifted.mapRow + 5, shifted.bitmapPage);
    std::string error = exportTable(shifted.bytes);
    EXPECT_EQ(error.rfind("x.mdb: table 'Table': usage map marks page 327", 0), 0u) << error;
    EXPECT_NE(error.find(" past the end of the file (" + std::to_string(shifted.bitmapPage + 1) +
                         " pages)"),
              std::string::npos)
        << error;
}

}  // namespace
