/*
 * Encodes index keys so that comparing them as unsigned bytes orders rows the way the index does.
 * encodeIndexKeyInto finds each index column's value in the row and writes a null or value flag.
 * For a value it adds bytes chosen by appendKeyValue: big-endian integers with the sign flipped,
 * reordered floating-point bits, chunked GUIDs, or appendTextKey's codes for text. A descending
 * column's part is inverted afterwards. Value kinds without an encoding raise UsageError.
 */
#include "read/index_key.h"

#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "jet/error.h"
#include "read/text_index_key.h"

namespace jet {

namespace {

// Writes the low size bytes of bits, most significant first: 0x0102 with size 2 gives 01 02.
void appendBigEndian(std::vector<uint8_t>& key, uint64_t bits, size_t size) {
    const size_t at = key.size();
    key.resize(at + size);
    for (size_t i = 0; i < size; ++i) {
        key[at + i] = static_cast<uint8_t>(bits >> (8 * (size - 1 - i)));
    }
}

// Two's complement integers: the sign bit flipped, so negatives sort first.
void appendSigned(std::vector<uint8_t>& key, int64_t value, size_t size) {
    const uint64_t sign = uint64_t{1} << (8 * size - 1);
    // For example, with size 2, -1 becomes 0x7FFF and 0 becomes 0x8000, so -1 sorts first.
    appendBigEndian(key, static_cast<uint64_t>(value) ^ sign, size);
}

// IEEE numbers: a positive one with its sign bit set, a negative one with
// every bit inverted, so that larger magnitudes of negatives sort first.
void appendFloating(std::vector<uint8_t>& key, uint64_t bits, size_t size) {
    const uint64_t sign = uint64_t{1} << (8 * size - 1);
    // The mask keeps ~bits within size bytes. For size 4, 1.0f (0x3F800000) becomes 0xBF800000,
    // and -1.0f (0xBF800000) becomes 0x407FFFFF, which sorts lower.
    const uint64_t mask = size == 8 ? ~uint64_t{0} : (sign << 1) - 1;
    appendBigEndian(key, (bits & sign) != 0 ? ~bits & mask : bits | sign, size);
}

// Yes/No: Yes sorts first.
constexpr uint8_t kYesKey = 0x00;
constexpr uint8_t kNoKey = 0xFF;

// GUIDs: the first three fields most significant byte first, then the last
// eight bytes as stored; the 16 bytes go in chunks of 8, each followed by 9
// when another chunk follows or by its length when it is the last. A
// descending column inverts every byte but the 9s.
constexpr size_t kBinaryChunk = 8;
constexpr uint8_t kChunkContinues = 9;

// The result is always 18 bytes: 8 bytes, a 9, 8 bytes, then the length 8.
void appendGuid(std::vector<uint8_t>& key, const Guid& guid) {
    const auto& b = guid.bytes;
    const std::array<uint8_t, 16> ordered = {b[3], b[2], b[1], b[0], b[5], b[4], b[7], b[6],
                                             b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]};
    for (size_t at = 0; at < ordered.size(); at += kBinaryChunk) {
        key.insert(key.end(), ordered.begin() + static_cast<std::ptrdiff_t>(at),
                   ordered.begin() + static_cast<std::ptrdiff_t>(at + kBinaryChunk));
        key.push_back(at + kBinaryChunk < ordered.size() ? kChunkContinues
                                                          : static_cast<uint8_t>(kBinaryChunk));
    }
}

[[noreturn]] void refuseType(const Column& column) {
    throw UsageError("column '" + column.name + "' of type " +
                     std::string(columnTypeName(column.type)) + " cannot be indexed");
}

}  // namespace

// Only text can return false, by passing on appendTextKey's result. Every other supported kind
// returns true, and Null, Binary and Decimal fall through to refuseType.
bool appendKeyValue(std::vector<uint8_t>& key, const Column& column, const Value& value,
                    JetVersion version) {
    switch (value.kind()) {
        case Value::Kind::Byte: key.push_back(value.asByte()); return true;
        case Value::Kind::Integer: appendSigned(key, value.asInteger(), 2); return true;
        case Value::Kind::Long: appendSigned(key, value.asLong(), 4); return true;
        case Value::Kind::Currency: appendSigned(key, value.asCurrency().units, 8); return true;
        case Value::Kind::Single:
            appendFloating(key, std::bit_cast<uint32_t>(value.asSingle()), 4);
            return true;
        case Value::Kind::Double: appendFloating(key, std::bit_cast<uint64_t>(value.asDouble()), 8); return true;
        case Value::Kind::DateTime:
            // A date is keyed by the floating-point bits of its day count, like a Double.
            appendFloating(key, std::bit_cast<uint64_t>(value.asDateTime().days), 8);
            return true;
        case Value::Kind::Guid: appendGuid(key, value.asGuid()); return true;
        case Value::Kind::Boolean: key.push_back(value.asBoolean() ? kYesKey : kNoKey); return true;
        case Value::Kind::Text: return appendTextKey(key, value.asText(), column, version);
        case Value::Kind::Null:
        case Value::Kind::Binary:
        case Value::Kind::Decimal: break;
    }
    refuseType(column);
}

namespace {

// The place of the column in the table's columns and the row's values.
// Columns are mostly numbered by their position: that one is tried first.
size_t columnPlace(const TableDefinition& table, std::span<const Value> row, uint16_t number) {
    // Fast path: column number 3 found at position 3 needs no search. Otherwise every column is
    // scanned for the number.
    if (number < table.columns.size() && number < row.size() && table.columns[number].number == number) {
        return number;
    }
    for (size_t i = 0; i < table.columns.size() && i < row.size(); ++i) {
        if (table.columns[i].number == number) {
            return i;
        }
    }
    throw FormatError("the index names column number " + std::to_string(number) +
                      ", which the table does not have");
}

const Value& columnValue(const TableDefinition& table, std::span<const Value> row,
                         uint16_t number) {
    return row[columnPlace(table, row, number)];
}

}  // namespace

// An index with no columns counts as all null, since the loop never returns false.
bool allIndexColumnsNull(const TableDefinition& table, const RealIndex& index,
                         std::span<const Value> row) {
    for (const auto& column : index.columns) {
        if (!columnValue(table, row, column.columnNumber).isNull()) {
            return false;
        }
    }
    return true;
}

std::vector<uint8_t> encodeIndexKey(const TableDefinition& table, const RealIndex& index,
                                    std::span<const Value> row, JetVersion version,
                                    bool* exact) {
    std::vector<uint8_t> key;
    encodeIndexKeyInto(key, table, index, row, version, exact);
    return key;
}

void encodeIndexKeyInto(std::vector<uint8_t>& key, const TableDefinition& table,
                        const RealIndex& index, std::span<const Value> row, JetVersion version,
                        bool* exact) {
    // The key's content is replaced but its capacity kept. exact starts true and stays false once
    // any text part is inexact.
    key.clear();
    if (exact != nullptr) *exact = true;
    for (const auto& indexColumn : index.columns) {
        const size_t place = columnPlace(table, row, indexColumn.columnNumber);
        const Column& column = table.columns[place];
        const Value& value = row[place];
        // start marks this column's part including its flag, so a descending null turns from 0x00
        // into 0xFF.
        const size_t start = key.size();
        if (value.isNull()) {
            key.push_back(index_key::kNullFlag);
        } else {
            key.push_back(index_key::kValueFlag);
            if (!appendKeyValue(key, column, value, version) && exact != nullptr) *exact = false;
        }
        if (!indexColumn.ascending) {
            for (size_t i = start; i < key.size(); ++i) {
                key[i] = static_cast<uint8_t>(~key[i]);
            }
            if (value.kind() == Value::Kind::Guid) {
                // The loop starts at the first chunk marker (start + 1 + 8) and steps 9 bytes. Its
                // bound stops before the last byte, so only the 9 is restored, and the trailing
                // length 8 stays inverted as 0xF7.
                for (size_t i = start + 1 + kBinaryChunk; i + 1 < key.size(); i += kBinaryChunk + 1) {
                    key[i] = kChunkContinues;
                }
            }
        }
    }
}

}  // namespace jet
