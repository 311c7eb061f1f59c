/*
 * Imports CSV text into a table. CsvRecordReader yields each record's cells, joining physical
 * lines while a quoted cell stays open. importCsv maps header names to column indexes, then for
 * each line sets the unnamed columns to Null, converts every cell with storeCell into the
 * BulkAppend's reused record, and stores it. Errors raised for a line are rethrown with the source
 * and line number prefixed, and any JetError ends the import as an Error result.
 */
#include "jet/csv_import.h"

#include <algorithm>
#include <stdexcept>

#include "jet/database.h"
#include "write/bulk_append.h"
#include "write/value_convert.h"
#include "write/value_text.h"
#include "read/database_internals.h"

namespace jet {

namespace {

// Splits the text of one record into cells, reusing their storage; false
// when a quoted cell is still open at the end.
bool splitRecord(std::string_view text, std::vector<CsvCell>& cells) {
    // count is the number of cells filled so far; the vector is trimmed only at the end, so the
    // cells' strings keep their capacity from record to record.
    size_t count = 0;
    size_t i = 0;
    while (true) {
        if (count == cells.size()) cells.emplace_back();
        CsvCell& cell = cells[count++];
        cell.text.clear();
        // A cell is quoted only when its first character is a quote; a quote later in an unquoted
        // cell stays as literal text.
        cell.quoted = i < text.size() && text[i] == '"';
        if (cell.quoted) {
            ++i;
            while (true) {
                size_t quote = text.find('"', i);
                // With no closing quote in this text, the caller appends the next line and splits
                // the whole record again from the start.
                if (quote == std::string_view::npos) return false;
                cell.text.append(text, i, quote - i);
                i = quote + 1;
                // A doubled quote inside a quoted cell is one literal quote: "a""b" gives a"b.
                if (i < text.size() && text[i] == '"') {
                    cell.text.push_back('"');
                    ++i;
                    continue;
                }
                break;
            }
            // After a closing quote, only a comma or the record's end may follow.
            if (i < text.size() && text[i] != ',') {
                throw UsageError("unexpected text after a closing quote");
            }
        } else {
            size_t end = std::min(text.find(',', i), text.size());
            cell.text.append(text, i, end - i);
            i = end;
        }
        if (i >= text.size()) {
            cells.resize(count);
            return true;
        }
        // Text ending in a comma runs the loop once more and yields an empty last cell: "a," gives
        // two cells, "a" and "".
        ++i;  // the comma
    }
}

// The value of a cell, into value (whose text storage is reused).
void storeCell(const Column& column, const CsvCell& cell, Value& value) {
    // Only an unquoted empty cell is Null; a quoted "" goes on to conversion, which gives an empty
    // string for text columns.
    if (!cell.quoted && cell.text.empty()) {
        value = Value::null();
        return;
    }
    switch (column.type) {
        case ColumnType::Text:
        case ColumnType::Memo:
            if (cell.quoted) {
                // Backslash escapes are undone only in quoted cells; unquoted text is stored as it
                // is.
                unescapeCsvText(cell.text, value.resetText());
            } else {
                value.resetText() = cell.text;
            }
            return;
        case ColumnType::Binary:
        case ColumnType::Ole: {
            std::optional<Bytes> bytes = wr::parseHex(cell.text);
            if (!bytes) throw UsageError("column " + column.name + ": \"" + cell.text + "\" is not hex bytes");
            value = Value::binary(std::move(*bytes));
            return;
        }
        default: value = wr::convertTextForColumn(column, cell.text);
    }
}

}  // namespace

bool CsvRecordReader::next(std::vector<CsvCell>& cells) {
    if (!std::getline(in_, record_)) return false;
    ++lineNumber_;
    recordLine_ = lineNumber_;
    // The byte-order mark is removed only from the first line.
    if (lineNumber_ == 1 && record_.rfind("\xEF\xBB\xBF", 0) == 0) record_.erase(0, 3);  // byte-order mark
    // The CR of a CR LF line end goes only where the record ends: inside a
    // quoted cell it is part of the cell's bytes.
    auto withoutLineEnd = [this] {
        std::string_view text = record_;
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        return text;
    };
    // getline drops the newline, so it is added back between joined lines; lineNumber_ counts
    // physical lines, while recordLine_ keeps the line on which the record began.
    while (!splitRecord(withoutLineEnd(), cells)) {
        if (!std::getline(in_, line_)) throw UsageError("a quoted cell is not closed");
        ++lineNumber_;
        record_ += '\n';
        record_ += line_;
    }
    return true;
}

void unescapeCsvText(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        size_t backslash = text.find('\\', i);
        // A backslash as the last character is kept as it is.
        if (backslash == std::string_view::npos || backslash + 1 >= text.size()) {
            out.append(text, i);
            return;
        }
        out.append(text, i, backslash - i);
        char next = text[backslash + 1];
        if (next == '\\') out.push_back('\\');
        else if (next == 'r') out.push_back('\r');
        else if (next == 'n') out.push_back('\n');
        else if (next == 't') out.push_back('\t');
        else {
            // An unknown escape keeps both characters: \x stays \x.
            out.push_back('\\');
            out.push_back(next);
        }
        // The loop's ++i then steps past the escaped character: for a\nb, i goes 0, then 2, then
        // 3, and the rest "b" is appended.
        i = backslash + 1;
    }
}

std::string unescapeCsvText(std::string_view text) {
    std::string out;
    unescapeCsvText(text, out);
    return out;
}

Expected<uint64_t> importCsv(Database& database, std::string_view table, std::istream& in,
                             std::string_view source) {
    Expected<TableDefinition> def = database.tableDefinition(table);
    if (!def) return def.error();
    const std::string where = "table '" + def->name + "'";
    auto usage = [&](const std::string& cause) { return Error(ErrorKind::Usage, database.path(), where, cause); };
    if (!database.writable()) return usage("the database is open read-only");
    if (database.version() != JetVersion::Jet4) {
        return Error(ErrorKind::Format, database.path(), where, "only Jet 4 files can be written");
    }
    const std::string csv = std::string(source) + ": ";
    CsvRecordReader reader(in);
    std::vector<CsvCell> cells;
    std::vector<size_t> columnOf;  // per CSV column: index into the definition
    uint64_t rows = 0;
    try {
        wr::refuseUnwritableTable(*def);
        if (!reader.next(cells)) return usage(csv + "the file is empty (no header line)");
        for (const CsvCell& name : cells) {
            const Column* column = def->findColumn(name.text);
            if (column == nullptr) return usage(csv + "the header names the unknown column '" + name.text + "'");
            // The column's position, found from its address within the definition's column vector.
            size_t index = static_cast<size_t>(column - def->columns.data());
            for (size_t seen : columnOf) {
                if (seen == index) return usage(csv + "the header names '" + name.text + "' twice");
            }
            columnOf.push_back(index);
        }
        // The definition moves into BulkAppend, which checks the file; from here on only
        // bulk.definition() is valid.
        wr::BulkAppend bulk(database, std::move(*def));
        const TableDefinition& definition = bulk.definition();
        // The columns the header leaves out are Null.
        std::vector<bool> named(definition.columns.size(), false);
        for (size_t index : columnOf) named[index] = true;
        std::vector<Value>& values = bulk.record();
        while (true) {
            try {
                if (!reader.next(cells)) break;
                if (cells.size() != columnOf.size()) {
                    throw UsageError("the line has " + std::to_string(cells.size()) + " cells, the header " +
                                      std::to_string(columnOf.size()));
                }
                for (size_t i = 0; i < values.size(); ++i) {
                    // The record keeps its values from the previous line, so every column missing
                    // from the header is reset on each line.
                    if (!named[i]) values[i] = Value();
                }
                for (size_t i = 0; i < cells.size(); ++i) {
                    storeCell(definition.columns[columnOf[i]], cells[i], values[columnOf[i]]);
                }
                bulk.store();
            } catch (const ConstraintError& e) {
                // The same error kind is rethrown with the position added, so the outer catch
                // reports it like any other JetError.
                throw ConstraintError(csv + "line " + std::to_string(reader.line()) + ": " + e.what(), e.index(),
                                      e.value());
            } catch (const FormatError& e) {
                throw FormatError(csv + "line " + std::to_string(reader.line()) + ": " + e.what());
            } catch (const UsageError& e) {
                throw UsageError(csv + "line " + std::to_string(reader.line()) + ": " + e.what());
            }
            ++rows;
        }
        // next() returns false both at the end of input and on a read failure; bad() tells the two
        // apart before anything is committed.
        if (in.bad()) throw IoError(csv + "cannot read the file");
        bulk.finish();
    } catch (const JetError& e) {
        return errorOf(e, database.path(), where);
    }
    return rows;
}

}  // namespace jet
