// Row layouts that the sample files do not hold: Jet 3 rows over 512 bytes
// (a jump table with a filler entry) and rows older than their table's
// last added column.
#include <gtest/gtest.h>

#include "read/page_file.h"
#include "read/code_page.h"
#include "read/row_decoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

jet::TableDefinition textTable(int columns) {
    jet::TableDefinition table;
    table.name = "T";
    table.varColumnCount = static_cast<uint16_t>(columns);
    for (int i = 0; i < columns; ++i) {
        jet::Column column;
        column.name = "c" + std::to_string(i);
        column.type = jet::ColumnType::Text;
        column.number = static_cast<uint16_t>(i);
        column.varIndex = static_cast<uint16_t>(i);
        column.flags = jet::column_flag::kNullable;
        table.columns.push_back(column);
    }
    return table;
}

std::vector<jet::Value> decode(jet::JetVersion version, const jet::TableDefinition& table,
                               const Bytes& row) {
    auto file = jet::PageFile::fromMemory({}, "x.mdb");
    return jet::decodeRow(*file, jet::RowFormat{jet::layoutFor(version), jet::CodePage::windows1252()}, table,
                          jet::ByteView(row, "row"));
}

// A Jet 3 row of three text columns with the given lengths. The offset
// table's high bits come from the jump table, whose entries hold the index
// of the first offset in each further 256-byte segment; `filler` is written
// in a jump entry that the row's size asks for but no offset needs.
Bytes jet3Row(const std::vector<size_t>& lengths, uint8_t filler) {
    Bytes row{3};  // column count
    std::vector<size_t> offsets;
    for (size_t i = 0; i < lengths.size(); ++i) {
        offsets.push_back(row.size());
        row.insert(row.end(), lengths[i], static_cast<uint8_t>('a' + i));
    }
    offsets.push_back(row.size());  // end of the data
    size_t entries = offsets.size();
    size_t jumps = 0;
    while ((row.size() + entries + jumps + 2 - 1) / 256 > jumps) {
        ++jumps;
    }
    for (size_t i = entries; i-- > 0;) {
        row.push_back(static_cast<uint8_t>(offsets[i] & 0xFF));
    }
    std::vector<uint8_t> table;  // nearest to the count byte first
    for (size_t segment = 1; segment <= jumps; ++segment) {
        uint8_t first = filler;
        for (size_t i = 0; i < entries; ++i) {
            if (offsets[i] >= 256 * segment) {
                first = static_cast<uint8_t>(i);
                break;
            }
        }
        table.push_back(first);
    }
    for (size_t j = table.size(); j-- > 0;) {
        row.push_back(table[j]);
    }
    row.push_back(3);     // variable-length count
    row.push_back(0x07);  // null mask: all three present
    return row;
}

TEST(RowDecoder, Jet3JumpTable) {
    struct Case {
        const char* name;
        std::vector<size_t> lengths;
        uint8_t filler;
    };
    const Case cases[] = {
        {"short row, no jump table", {10, 20, 30}, 0xFF},
        {"two segments", {200, 200, 200}, 0xFF},
        {"the second jump entry is a filler", {250, 250, 6}, 0xFF},
        {"a filler that looks like an index", {250, 250, 6}, 0x00},
        {"an empty column on a segment boundary", {255, 0, 240}, 0xFF},
    };
    auto table = textTable(3);
    for (const auto& c : cases) {
        Bytes row = jet3Row(c.lengths, c.filler);
        auto values = decode(jet::JetVersion::Jet3, table, row);
        ASSERT_EQ(values.size(), 3u) << c.name;
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(values[i].asText(), std::string(c.lengths[i], static_cast<char>('a' + i)))
                << c.name << " column " << i;
        }
    }
}

TEST(RowDecoder, ColumnsAddedAfterTheRowWasWrittenReadAsNull) {
    // Jet 4 row written when the table had one text column: column count 1,
    // one offset plus the end of the data, a 1-byte mask.
    Bytes row = {1, 0, 'h', 0, 'i', 0, /*end*/ 6, 0, /*offset 0*/ 2, 0, /*count*/ 1, 0, 0x01};
    auto table = textTable(1);
    jet::Column fixedLong;
    fixedLong.name = "n";
    fixedLong.type = jet::ColumnType::Long;
    fixedLong.number = 1;
    fixedLong.flags = jet::column_flag::kFixedLength;
    table.columns.push_back(fixedLong);
    jet::Column laterText = table.columns[0];
    laterText.name = "later";
    laterText.number = 2;
    laterText.varIndex = 1;
    table.columns.push_back(laterText);
    table.varColumnCount = 2;

    auto values = decode(jet::JetVersion::Jet4, table, row);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].asText(), "hi");
    EXPECT_TRUE(values[1].isNull());
    EXPECT_TRUE(values[2].isNull());
}

TEST(RowDecoder, FixedDataPastTheRowIsAnError) {
    // A Long at fixed offset 8 in a row whose fixed area holds 4 bytes.
    Bytes row = {1, 0, 1, 2, 3, 4, 0x01};
    jet::TableDefinition table;
    table.name = "T";
    jet::Column column;
    column.name = "n";
    column.type = jet::ColumnType::Long;
    column.flags = jet::column_flag::kFixedLength;
    column.fixedOffset = 8;
    table.columns.push_back(column);
    try {
        decode(jet::JetVersion::Jet4, table, row);
        ADD_FAILURE() << "no error";
    } catch (const jet::FormatError& e) {
        EXPECT_STREQ(e.what(),
                     "row, column 'n': fixed data at 10 + 4 runs past the row's data (6 bytes)");
    }
    column.fixedOffset = 0;
    table.columns[0] = column;
    EXPECT_EQ(decode(jet::JetVersion::Jet4, table, row)[0].asLong(), 0x04030201);
}

// FF FE at a Jet 4 text's start marks compressed text in a column with the
// compression flag and in every memo column (Access compresses memos
// whatever the flag); in a text column without the flag it is U+FEFF.
TEST(RowDecoder, CompressionMarkCountsWhereTheColumnAllowsIt) {
    const Bytes text = {0xFF, 0xFE, 'a', 0};
    Bytes inlineMemo = {4, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0};  // inline, 4 bytes
    inlineMemo.insert(inlineMemo.end(), text.begin(), text.end());
    const struct {
        jet::ColumnType type;
        bool compressed;
        std::string expected;
    } cases[] = {
        {jet::ColumnType::Text, true, "a"},
        {jet::ColumnType::Text, false, "\uFEFFa"},
        {jet::ColumnType::Memo, true, "a"},
        {jet::ColumnType::Memo, false, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(jet::columnTypeName(c.type)) + (c.compressed ? ", compressed" : ""));
        const Bytes& data = c.type == jet::ColumnType::Memo ? inlineMemo : text;
        Bytes row = {1, 0};
        row.insert(row.end(), data.begin(), data.end());
        const auto end = static_cast<uint8_t>(row.size());
        row.insert(row.end(), {end, 0, /*offset 0*/ 2, 0, /*count*/ 1, 0, /*mask*/ 0x01});
        auto table = textTable(1);
        table.columns[0].type = c.type;
        table.columns[0].compressedUnicode = c.compressed;
        EXPECT_EQ(decode(jet::JetVersion::Jet4, table, row)[0].asText(), c.expected);
    }
}

}  // namespace
