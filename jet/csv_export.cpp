#include "jet/csv_export.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>

#include "jet/database.h"

namespace jet {

namespace {

void appendQuotedText(std::string& out, const std::string& text) {
    out.push_back('"');
    for (char c : text) {
        switch (c) {
            case '"': out += "\"\""; break;
            case '\\': out += "\\\\"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default: out.push_back(c);
        }
    }
    out.push_back('"');
}

void appendHex(std::string& out, const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out.push_back('"');
    for (uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0F]);
    }
    out.push_back('"');
}

void appendCurrency(std::string& out, Currency value) {
    uint64_t magnitude = value.units < 0 ? 0 - static_cast<uint64_t>(value.units)
                                         : static_cast<uint64_t>(value.units);
    char text[48];
    std::snprintf(text, sizeof text, "%s%" PRIu64 ".%04" PRIu64, value.units < 0 ? "-" : "",
                  magnitude / 10000, magnitude % 10000);
    out += text;
}

// printf's %.<precision>g in the C locale, whatever the process's locale.
void appendGeneral(std::string& out, double value, int precision) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general,
                                precision);
    out.append(text, result.ptr);
}

}  // namespace

void appendCsvCell(std::string& out, const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Null: break;
        case Value::Kind::Boolean: out += value.asBoolean() ? "1" : "0"; break;
        case Value::Kind::Byte: out += std::to_string(value.asByte()); break;
        case Value::Kind::Integer: out += std::to_string(value.asInteger()); break;
        case Value::Kind::Long: out += std::to_string(value.asLong()); break;
        case Value::Kind::Currency: appendCurrency(out, value.asCurrency()); break;
        case Value::Kind::Single:
            appendGeneral(out, static_cast<double>(value.asSingle()), 8);
            break;
        case Value::Kind::Double: appendGeneral(out, value.asDouble(), 16); break;
        case Value::Kind::DateTime:
            out += '"' + dateTimeText(value.asDateTime()) + '"';
            break;
        case Value::Kind::Text: appendQuotedText(out, value.asText()); break;
        case Value::Kind::Binary: appendHex(out, value.asBinary()); break;
        case Value::Kind::Guid: appendQuotedText(out, guidText(value.asGuid())); break;
        case Value::Kind::Decimal: out += decimalText(value.asDecimal()); break;
    }
}

std::string csvHeader(const TableDefinition& table) {
    std::string line;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (i > 0) {
            line.push_back(',');
        }
        line += table.columns[i].name;
    }
    return line;
}

Status exportCsv(Database& database, std::string_view table, std::ostream& out) {
    auto recordset = database.openRecordset(table);
    if (!recordset) {
        return recordset.error();
    }
    out << csvHeader(recordset->definition()) << '\n';
    std::string line;
    while (!recordset->eof()) {
        auto values = recordset->currentValues();
        if (!values) {
            return values.error();
        }
        line.clear();
        for (size_t i = 0; i < values->size(); ++i) {
            if (i > 0) {
                line.push_back(',');
            }
            appendCsvCell(line, (*values)[i]);
        }
        line.push_back('\n');
        out << line;
        if (auto moved = recordset->moveNext(); !moved) {
            return moved.error();
        }
    }
    out.flush();
    return {};
}

}  // namespace jet
