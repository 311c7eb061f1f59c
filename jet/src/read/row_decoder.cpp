/*
 * Turns a stored row's bytes into column values. RowStructure reads the row's framing once and
 * checks it: the column count at the start, the null mask at the end and, when the table has
 * variable-length columns, the offset table below the mask. Later lookups of fixed and variable
 * data therefore stay within the row's data area. decodeRowInto then walks the definition's
 * columns: it takes Yes/No values from mask bits, leaves columns with a clear bit null, and passes
 * the located bytes to storeValue. storeValue converts them by type and follows memo and OLE
 * references through readLongValue into other pages.
 */
#include "read/row_decoder.h"

#include <optional>
#include <string>

#include "read/long_value.h"
#include "read/code_page.h"
#include "read/text_codec.h"

namespace jet {

size_t fixedTypeSize(ColumnType type) {
    switch (type) {
        case ColumnType::Byte: return 1;
        case ColumnType::Integer: return 2;
        case ColumnType::Long: return 4;
        case ColumnType::Single: return 4;
        case ColumnType::Currency:
        case ColumnType::Double:
        case ColumnType::DateTime: return 8;
        case ColumnType::Guid: return 16;
        // Numeric takes a sign byte and four 32-bit words (see decimalOf).
        case ColumnType::Numeric: return 17;
        default: return 0;
    }
}

namespace {

// The structure of one row: where its null mask and variable columns are.
class RowStructure {
public:
    // offsets is scratch storage, reused from row to row.
    RowStructure(const FormatLayout& layout, const TableDefinition& table, const ByteView& row,
                 std::vector<size_t>& offsets)
        : row_(row), countSize_(layout.rowCountSize), offsets_(offsets) {
        // offsets_ is the caller's scratch from the previous row. Clearing it keeps old entries
        // from being read when this table has no variable columns.
        offsets_.clear();
        columnCount_ = countSize_ == 1 ? row.u8(0) : row.u16(0);
        // The mask has one bit per column, rounded up to whole bytes, so 10 columns take 2 bytes.
        // The mask sits in the row's last bytes and must fit alongside the count.
        size_t maskSize = (size_t{columnCount_} + 7) / 8;
        if (maskSize + countSize_ > row.size()) {
            throw FormatError(row.label() + ": a null mask for " + std::to_string(columnCount_) +
                              " columns does not fit in its " + std::to_string(row.size()) +
                              " bytes");
        }
        maskStart_ = row.size() - maskSize;
        // Without variable columns, the data runs up to the mask. The offset readers lower
        // dataEnd_ to the bottom of their table.
        dataEnd_ = maskStart_;
        if (table.varColumnCount > 0) {
            if (countSize_ == 1) {
                readJet3Offsets();
            } else {
                readJet4Offsets();
            }
            checkOffsets();
        }
    }

    uint16_t columnCount() const { return columnCount_; }

    // A set bit means the column has a value. Column numbers past the row's own count (columns
    // added later) read as clear, so they decode as null, or as No for Yes/No.
    bool maskBit(uint16_t number) const {
        if (number >= columnCount_) {
            return false;
        }
        return ((row_.u8(maskStart_ + number / 8) >> (number % 8)) & 1) != 0;
    }

    // The variable-length data of entry index; nullopt when the row has
    // fewer entries (the column was added after the row was written).
    std::optional<ByteView> variable(uint16_t index, const ViewLabel& label) const {
        // With count entries plus the closing offset, entries 0 to count - 1 exist. checkOffsets
        // has already made each length offsets_[index + 1] - offsets_[index] non-negative.
        if (size_t{index} + 1 >= offsets_.size()) {
            return std::nullopt;
        }
        return row_.sub(offsets_[index], offsets_[index + 1] - offsets_[index], label);
    }

    ByteView fixed(uint16_t offset, size_t size, const ViewLabel& label) const {
        // Fixed data starts right after the column count, and offset is counted from there. It
        // must end by dataEnd_, so it cannot reach into the offset table or the mask.
        size_t start = countSize_ + size_t{offset};
        if (start + size > dataEnd_) {
            throw FormatError(label.text() + ": fixed data at " + std::to_string(start) + " + " +
                              std::to_string(size) + " runs past the row's data (" +
                              std::to_string(dataEnd_) + " bytes)");
        }
        return row_.sub(start, size, label);
    }

private:
    // Jet 4: a 2-byte count before the mask, then 2-byte offsets downwards,
    // the last one (the end of the data) included.
    void readJet4Offsets() {
        // Worked case: a 40-byte row with a 2-byte mask has maskStart_ 38 and the count at 36. A
        // count of 3 puts offsets 0 to 3 at 34, 32, 30 and 28, and the data ends at 28.
        size_t countAt = checkedBelow(maskStart_, 2);
        uint16_t count = row_.u16(countAt);
        size_t tableStart = checkedBelow(countAt, (size_t{count} + 1) * 2);
        offsets_.resize(size_t{count} + 1);
        for (size_t i = 0; i <= count; ++i) {
            offsets_[i] = row_.u16(countAt - 2 * (i + 1));
        }
        dataEnd_ = tableStart;
    }

    // Jet 3: 1-byte offsets; rows over 256 bytes add a jump table whose
    // entries name the first entry of each further 256-byte segment.
    void readJet3Offsets() {
        size_t countAt = checkedBelow(maskStart_, 1);
        uint8_t count = row_.u8(countAt);
        // There is one jump byte per further 256-byte segment, so a 600-byte row has (600 - 1) /
        // 256 = 2. The jump bytes lie just below the count, with the offsets below them, read
        // downwards from firstEntry.
        size_t jumps = (row_.size() - 1) / 256;
        size_t tableStart = checkedBelow(countAt, jumps + size_t{count} + 1);
        size_t firstEntry = countAt - jumps - 1;
        // The last jump entry is a filler when the offset table itself lies
        // below the segment it would start.
        size_t usedJumps = jumps;
        // Example: with 2 jump entries and the table starting at 450, 450 / 256 = 1 is below 2, so
        // only the first jump entry counts.
        if (usedJumps > 0 && tableStart / 256 < usedJumps) {
            --usedJumps;
        }
        offsets_.resize(size_t{count} + 1);
        for (size_t i = 0; i <= count; ++i) {
            size_t segment = 0;
            // Entry i lies past as many segments as there are used jump bytes whose value, the
            // first entry of that segment, is at most i. Its own byte gives the offset within that
            // segment.
            for (size_t j = 0; j < usedJumps; ++j) {
                if (row_.u8(countAt - 1 - j) <= i) {
                    ++segment;
                }
            }
            offsets_[i] = row_.u8(firstEntry - i) + 256 * segment;
        }
        dataEnd_ = tableStart;
    }

    size_t checkedBelow(size_t position, size_t size) const {
        // The table must lie wholly above the column count bytes. Comparing before subtracting
        // keeps the size_t result from wrapping below zero.
        if (position < countSize_ + size) {
            throw FormatError(row_.label() + ": its variable-length offset table (" +
                              std::to_string(size) + " bytes) does not fit below offset " +
                              std::to_string(position));
        }
        return position - size;
    }

    void checkOffsets() const {
        // Offsets must not decrease, must start no lower than the end of the column count, and
        // must stay within dataEnd_. Every variable slice then lies inside the data area.
        size_t previous = countSize_;
        for (size_t i = 0; i < offsets_.size(); ++i) {
            if (offsets_[i] < previous || offsets_[i] > dataEnd_) {
                throw FormatError(row_.label() + ": variable-length offset " + std::to_string(i) +
                                  " (" + std::to_string(offsets_[i]) +
                                  ") is out of order or past the row's data (" +
                                  std::to_string(dataEnd_) + " bytes)");
            }
            previous = offsets_[i];
        }
    }

    const ByteView& row_;
    size_t countSize_;
    uint16_t columnCount_ = 0;
    size_t maskStart_ = 0;
    size_t dataEnd_ = 0;
    std::vector<size_t>& offsets_;
};

// Jet 3 texts are in the header's code page; Jet 4 texts are UTF-16, some
// in compressed form (see compressionMarkCounts).
void textInto(const RowFormat& format, const Column& column, std::span<const uint8_t> bytes, Value& value) {
    if (format.layout.version == JetVersion::Jet3) {
        format.codePage.toUtf8(bytes, value.resetText());
    } else {
        jet4TextToUtf8(bytes, compressionMarkCounts(column), value.resetText());
    }
}

Decimal decimalOf(const ByteView& data, const Column& column) {
    // A sign byte, then the magnitude as four little-endian 32-bit words,
    // most significant word first.
    Decimal value;
    // Only bit 7 of the sign byte is read; the rest of that byte is ignored.
    value.negative = (data.u8(0) & 0x80) != 0;
    value.high = (uint64_t{data.u32(1)} << 32) | data.u32(5);
    value.low = (uint64_t{data.u32(9)} << 32) | data.u32(13);
    value.precision = column.precision;
    value.scale = column.scale;
    return value;
}

Guid guidOf(const ByteView& data) {
    Guid guid;
    auto bytes = data.bytes(0, 16);
    std::copy(bytes.begin(), bytes.end(), guid.bytes.begin());
    return guid;
}

Bytes longValueOf(PageFile& file, const FormatLayout& layout, const ByteView& data) {
    // An empty field holds no reference and yields no bytes.
    if (data.size() == 0) {
        return {};
    }
    // The reference itself is checked here, under the field's label; the
    // pages it leads to inside readLongValue.
    uint32_t head = data.u32(0);
    // An inline value follows the reference inside the field itself, with its length in the head's
    // low bits, so those bytes must be present. Otherwise the field only has to hold a whole
    // reference.
    if ((head & long_value::kInlineFlag) != 0) {
        data.require(long_value::kReferenceSize, head & long_value::kLengthMask);
    } else {
        data.require(0, long_value::kReferenceSize);
    }
    try {
        return readLongValue(file, layout, data);
    } catch (const FormatError& e) {
        // The field's label is put in front, so messages raised from the long value's pages name
        // the row and column.
        throw FormatError(data.label() + ": " + e.what());
    }
}

void storeValue(PageFile& file, const RowFormat& format, const Column& column,
                const ByteView& data, Value& value) {
    const FormatLayout& layout = format.layout;
    size_t needed = fixedTypeSize(column.type);
    // Fixed types need at least their size, which keeps the reads below in bounds; extra bytes are
    // ignored.
    if (needed > 0 && data.size() < needed) {
        throw FormatError(data.label() + ": " + std::to_string(data.size()) + " bytes for a " +
                          std::string(columnTypeName(column.type)) + " value of " +
                          std::to_string(needed));
    }
    switch (column.type) {
        case ColumnType::Boolean: value = Value::boolean(data.size() > 0 && data.u8(0) != 0); return;
        case ColumnType::Byte: value = Value::byte(data.u8(0)); return;
        case ColumnType::Integer: value = Value::integer(data.i16(0)); return;
        case ColumnType::Long: value = Value::longInteger(data.i32(0)); return;
        case ColumnType::Currency: value = Value::currency(Currency{data.i64(0)}); return;
        case ColumnType::Single: value = Value::single(data.f32(0)); return;
        case ColumnType::Double: value = Value::real(data.f64(0)); return;
        case ColumnType::DateTime: value = Value::dateTime(DateTime{data.f64(0)}); return;
        case ColumnType::Guid: value = Value::guid(guidOf(data)); return;
        case ColumnType::Numeric: value = Value::decimal(decimalOf(data, column)); return;
        case ColumnType::Text: textInto(format, column, data.all(), value); return;
        case ColumnType::Binary: value = Value::binary(Bytes(data.all().begin(), data.all().end())); return;
        // Memo bytes are gathered from their long value first and then decoded like Text.
        // compressionMarkCounts treats every memo as possibly compressed.
        case ColumnType::Memo: textInto(format, column, longValueOf(file, layout, data), value); return;
        case ColumnType::Ole: value = Value::binary(longValueOf(file, layout, data)); return;
    }
    // Type codes the engine does not know (0x0D, 0x0E, 0x11 of some system
    // tables): their stored bytes.
    value = Value::binary(Bytes(data.all().begin(), data.all().end()));
}

}  // namespace

bool compressionMarkCounts(const Column& column) {
    return column.compressedUnicode || column.type == ColumnType::Memo;
}

void decodeRowInto(PageFile& file, const RowFormat& format, const TableDefinition& table,
                   const ByteView& row, std::vector<Value>& values,
                   std::vector<size_t>& offsetScratch) {
    // Building the structure checks the row's framing and fills offsetScratch before any column is
    // read. A FormatError raised there leaves values as they were.
    RowStructure structure(format.layout, table, row, offsetScratch);
    // values gets one entry per defined column and reuses earlier storage; every entry is assigned
    // below.
    values.resize(table.columns.size());
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const Column& column = table.columns[i];
        Value& value = values[i];
        // Yes/No has no stored bytes: its mask bit is the value itself, so it is never null.
        if (column.type == ColumnType::Boolean) {
            value = Value::boolean(structure.maskBit(column.number));
            continue;
        }
        if (!structure.maskBit(column.number)) {
            value = Value();
            continue;
        }
        ViewLabel label = row.viewLabel().column(column.name);
        if (column.isFixedLength()) {
            size_t size = fixedTypeSize(column.type);
            // Fixed columns of a type without a size of its own take the column's declared length.
            ByteView data = structure.fixed(column.fixedOffset, size != 0 ? size : column.length,
                                            label);
            storeValue(file, format, column, data, value);
        } else if (auto data = structure.variable(column.varIndex, label)) {
            storeValue(file, format, column, *data, value);
        } else {
            // An entry past the row's offset table belongs to a column added after the row was
            // written, so the value is null.
            value = Value();
        }
    }
}

std::vector<Value> decodeRow(PageFile& file, const RowFormat& format,
                             const TableDefinition& table, const ByteView& row) {
    // Fresh storage on each call; for many rows, decodeRowInto reuses its buffers instead.
    std::vector<Value> values;
    std::vector<size_t> offsets;
    decodeRowInto(file, format, table, row, values, offsets);
    return values;
}

}  // namespace jet
