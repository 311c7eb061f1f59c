/*
 * Writes a table as CSV. The first line is the column names; each record follows as one line of
 * cells formatted by the value's kind. Text is quoted with doubled quotes and backslash escapes,
 * binary is written as quoted hex, and floating values use the fewest digits that read back
 * exactly. Lines are gathered into a string and written to the stream in blocks of about 64 KiB.
 */
#include "jet/csv_export.h"

#include <charconv>

#include "jet/database.h"
#include "read/number_text.h"

namespace jet {

namespace {

// The C-style escape of a character, or null for one written as it is.
const char* escapeOf(char c) {
    switch (c) {
        case '"': return "\"\"";
        case '\\': return "\\\\";
        case '\r': return "\\r";
        case '\n': return "\\n";
        case '\t': return "\\t";
        default: return nullptr;
    }
}

// Characters that need no escape are copied in runs with one append each. Example: a"b\n becomes
// "a""b\n" with a literal backslash-n.
void appendQuotedText(std::string& out, const std::string& text) {
    out.push_back('"');
    size_t plainFrom = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (const char* escape = escapeOf(text[i])) {
            out.append(text, plainFrom, i - plainFrom);
            out += escape;
            plainFrom = i + 1;
        }
    }
    out.append(text, plainFrom);
    out.push_back('"');
}

// Two uppercase hex digits per byte, high nibble first: 0x1F gives 1F. Empty data gives "".
void appendHex(std::string& out, const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out.push_back('"');
    for (uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0F]);
    }
    out.push_back('"');
}

// The units as a number with four decimals ("-0.0001").
void appendCurrency(std::string& out, Currency value) {
    // Negating in unsigned arithmetic gives the magnitude even for the most negative int64_t,
    // where signed negation would overflow.
    uint64_t magnitude = value.units < 0 ? 0 - static_cast<uint64_t>(value.units)
                                         : static_cast<uint64_t>(value.units);
    if (value.units < 0) {
        out.push_back('-');
    }
    // Example: units -12345 gives -1.2345, and units 5 gives 0.0005 because the remainder is
    // zero-padded to four digits.
    appendUnsigned(out, magnitude / 10000);
    out.push_back('.');
    appendZeroPadded(out, static_cast<int64_t>(magnitude % 10000), 4);
}

// printf's %.<precision>g when that reads back as the same value, one more
// digit otherwise: every finite single (8 or 9 digits) and double (16 or
// 17) imports back to itself, the largest and smallest included.
template <typename T>
void appendRoundTrip(std::string& out, T value, int precision) {
    // at marks where this value's text begins, so it can be parsed back and cut off if needed.
    const size_t at = out.size();
    appendGeneral(out, static_cast<double>(value), precision);
    T back{};
    auto [end, ec] = std::from_chars(out.data() + at, out.data() + out.size(), back);
    // The shorter text is kept only if from_chars consumes all of it and the result equals the
    // original value.
    if (ec == std::errc() && end == out.data() + out.size() && back == value) return;
    out.resize(at);
    appendGeneral(out, static_cast<double>(value), precision + 1);
}

}  // namespace

void appendCsvCell(std::string& out, const Value& value) {
    switch (value.kind()) {
        // Null writes nothing, which leaves an empty cell between the commas.
        case Value::Kind::Null: break;
        case Value::Kind::Boolean: out += value.asBoolean() ? "1" : "0"; break;
        case Value::Kind::Byte: appendInteger(out, value.asByte()); break;
        case Value::Kind::Integer: appendInteger(out, value.asInteger()); break;
        case Value::Kind::Long: appendInteger(out, value.asLong()); break;
        case Value::Kind::Currency: appendCurrency(out, value.asCurrency()); break;
        case Value::Kind::Single:
            appendRoundTrip(out, value.asSingle(), 8);
            break;
        case Value::Kind::Double: appendRoundTrip(out, value.asDouble(), 16); break;
        // Dates are quoted; decimals below are not.
        case Value::Kind::DateTime:
            out.push_back('"');
            appendDateTimeText(out, value.asDateTime());
            out.push_back('"');
            break;
        case Value::Kind::Text: appendQuotedText(out, value.asText()); break;
        case Value::Kind::Binary: appendHex(out, value.asBinary()); break;
        case Value::Kind::Guid: appendQuotedText(out, guidText(value.asGuid())); break;
        case Value::Kind::Decimal: out += decimalText(value.asDecimal()); break;
    }
}

// Column names are joined with commas as they stand, with no trailing newline; exportCsv adds it.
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
    // Lines are gathered and written a block at a time.
    constexpr size_t kBlock = 64 * 1024;
    // The header is the first line of the first block.
    std::string block = csvHeader(recordset->definition()) + '\n';
    // Reserves room for a full block plus the line that pushes it past the threshold.
    block.reserve(kBlock * 2);
    auto writeBlock = [&] {
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
        block.clear();
    };
    while (!recordset->eof()) {
        auto values = recordset->currentValuesView();
        // On a read error, the lines gathered so far are written before the error is returned.
        if (!values) {
            writeBlock();
            return values.error();
        }
        bool first = true;
        for (const Value& value : **values) {
            if (!first) {
                block.push_back(',');
            }
            first = false;
            appendCsvCell(block, value);
        }
        block.push_back('\n');
        // The size is checked only after a whole line is added, so a block always ends at a line
        // boundary.
        if (block.size() >= kBlock) {
            writeBlock();
        }
        // A failed move also flushes what has been gathered before returning the error.
        if (auto moved = recordset->moveNext(); !moved) {
            writeBlock();
            return moved.error();
        }
    }
    writeBlock();
    out.flush();
    return {};
}

}  // namespace jet
