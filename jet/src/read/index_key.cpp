#include "read/index_key.h"

#include <bit>
#include <cstring>
#include <string>

#include "jet/error.h"
#include "read/text_index_key.h"

namespace jet {

namespace {

void appendBigEndian(std::vector<uint8_t>& key, uint64_t bits, size_t size) {
    for (size_t i = size; i-- > 0;) {
        key.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
}

// Two's complement integers: the sign bit flipped, so negatives sort first.
void appendSigned(std::vector<uint8_t>& key, int64_t value, size_t size) {
    const uint64_t sign = uint64_t{1} << (8 * size - 1);
    appendBigEndian(key, static_cast<uint64_t>(value) ^ sign, size);
}

// IEEE numbers: a positive one with its sign bit set, a negative one with
// every bit inverted, so that larger magnitudes of negatives sort first.
void appendFloating(std::vector<uint8_t>& key, uint64_t bits, size_t size) {
    const uint64_t sign = uint64_t{1} << (8 * size - 1);
    const uint64_t mask = size == 8 ? ~uint64_t{0} : (sign << 1) - 1;
    appendBigEndian(key, (bits & sign) != 0 ? ~bits & mask : bits | sign, size);
}

[[noreturn]] void refuseType(const Column& column) {
    throw UsageError("column '" + column.name + "' of type " +
                     std::string(columnTypeName(column.type)) + " cannot be indexed");
}

}  // namespace

void appendKeyValue(std::vector<uint8_t>& key, const Column& column, const Value& value,
                    JetVersion version) {
    switch (value.kind()) {
        case Value::Kind::Byte: key.push_back(value.asByte()); return;
        case Value::Kind::Integer: appendSigned(key, value.asInteger(), 2); return;
        case Value::Kind::Long: appendSigned(key, value.asLong(), 4); return;
        case Value::Kind::Currency: appendSigned(key, value.asCurrency().units, 8); return;
        case Value::Kind::Single:
            appendFloating(key, std::bit_cast<uint32_t>(value.asSingle()), 4);
            return;
        case Value::Kind::Double: appendFloating(key, std::bit_cast<uint64_t>(value.asDouble()), 8); return;
        case Value::Kind::DateTime:
            appendFloating(key, std::bit_cast<uint64_t>(value.asDateTime().days), 8);
            return;
        case Value::Kind::Guid: {
            const auto& bytes = value.asGuid().bytes;
            key.insert(key.end(), bytes.begin(), bytes.end());
            return;
        }
        case Value::Kind::Text: appendTextKey(key, value.asText(), column, version); return;
        case Value::Kind::Boolean:
        case Value::Kind::Null:
        case Value::Kind::Binary:
        case Value::Kind::Decimal: break;
    }
    refuseType(column);
}

namespace {

const Value& columnValue(const TableDefinition& table, const std::vector<Value>& row,
                         uint16_t number) {
    for (size_t i = 0; i < table.columns.size() && i < row.size(); ++i) {
        if (table.columns[i].number == number) {
            return row[i];
        }
    }
    throw FormatError("the index names column number " + std::to_string(number) +
                      ", which the table does not have");
}

}  // namespace

bool allIndexColumnsNull(const TableDefinition& table, const RealIndex& index,
                         const std::vector<Value>& row) {
    for (const auto& column : index.columns) {
        if (!columnValue(table, row, column.columnNumber).isNull()) {
            return false;
        }
    }
    return true;
}

std::vector<uint8_t> encodeIndexKey(const TableDefinition& table, const RealIndex& index,
                                    const std::vector<Value>& row, JetVersion version) {
    std::vector<uint8_t> key;
    for (const auto& indexColumn : index.columns) {
        const Column& column = *table.columnByNumber(indexColumn.columnNumber);
        const Value& value = columnValue(table, row, indexColumn.columnNumber);
        const size_t start = key.size();
        if (value.isNull()) {
            key.push_back(index_key::kNullFlag);
        } else {
            key.push_back(index_key::kValueFlag);
            appendKeyValue(key, column, value, version);
        }
        if (!indexColumn.ascending) {
            for (size_t i = start; i < key.size(); ++i) {
                key[i] = static_cast<uint8_t>(~key[i]);
            }
        }
    }
    return key;
}

}  // namespace jet
