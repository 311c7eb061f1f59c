#include "jet/write_csv_import.h"

#include <stdexcept>

#include "jet/database.h"
#include "jet/write_table_append.h"
#include "jet/write_transaction.h"
#include "jet/write_value_convert.h"
#include "jet/write_value_text.h"

namespace jet {

namespace {

// Splits the text of one record into cells; false when a quoted cell is
// still open at the end.
bool splitRecord(const std::string& text, std::vector<CsvCell>& cells) {
    cells.clear();
    CsvCell cell;
    size_t i = 0;
    bool atStart = true;
    while (true) {
        if (atStart && i < text.size() && text[i] == '"') {
            cell.quoted = true;
            ++i;
            while (true) {
                if (i >= text.size()) return false;
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        cell.text.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell.text.push_back(text[i++]);
            }
            if (i < text.size() && text[i] != ',') {
                throw std::runtime_error("unexpected text after a closing quote");
            }
        }
        atStart = false;
        if (i >= text.size()) {
            cells.push_back(std::move(cell));
            return true;
        }
        if (text[i] == ',') {
            cells.push_back(std::move(cell));
            cell = CsvCell();
            atStart = true;
            ++i;
            continue;
        }
        if (cell.quoted) throw std::runtime_error("unexpected text after a closing quote");
        cell.text.push_back(text[i++]);
    }
}

std::string where(const Database& db, std::string_view table) {
    return db.path() + ": table '" + std::string(table) + "': ";
}

Value cellValue(const Column& column, const CsvCell& cell) {
    if (!cell.quoted && cell.text.empty()) return Value::null();
    switch (column.type) {
        case ColumnType::Text:
        case ColumnType::Memo:
            return Value::text(cell.quoted ? unescapeCsvText(cell.text) : cell.text);
        case ColumnType::Binary:
        case ColumnType::Ole: {
            std::optional<Bytes> bytes = wr::parseHex(cell.text);
            if (!bytes) throw FormatError("column " + column.name + ": \"" + cell.text + "\" is not hex bytes");
            return Value::binary(std::move(*bytes));
        }
        default: return wr::convertForColumn(column, Value::text(cell.text));
    }
}

}  // namespace

bool CsvRecordReader::next(std::vector<CsvCell>& cells) {
    std::string line;
    std::string record;
    if (!std::getline(in_, record)) return false;
    ++lineNumber_;
    recordLine_ = lineNumber_;
    if (lineNumber_ == 1 && record.rfind("\xEF\xBB\xBF", 0) == 0) record.erase(0, 3);  // byte-order mark
    if (!record.empty() && record.back() == '\r') record.pop_back();
    while (!splitRecord(record, cells)) {
        if (!std::getline(in_, line)) throw std::runtime_error("a quoted cell is not closed");
        ++lineNumber_;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        record += '\n';
        record += line;
    }
    return true;
}

std::string unescapeCsvText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out.push_back(text[i]);
            continue;
        }
        char next = text[i + 1];
        if (next == '\\') out.push_back('\\');
        else if (next == 'r') out.push_back('\r');
        else if (next == 'n') out.push_back('\n');
        else if (next == 't') out.push_back('\t');
        else {
            out.push_back('\\');
            out.push_back(next);
        }
        ++i;
    }
    return out;
}

Expected<uint64_t> importCsv(Database& database, std::string_view table, std::istream& in,
                             std::string_view source) {
    Expected<TableDefinition> def = database.tableDefinition(table);
    if (!def) return def.error();
    const std::string prefix = where(database, def->name);
    if (!database.writable()) return Error(prefix + "the database is open read-only");
    if (database.version() != JetVersion::Jet4) return Error(prefix + "only Jet 4 files can be written");
    const std::string csv = std::string(source) + ": ";
    CsvRecordReader reader(in);
    std::vector<CsvCell> cells;
    std::vector<size_t> columnOf;  // per CSV column: index into the definition
    uint64_t rows = 0;
    try {
        wr::refuseUnwritableTable(*def);
        if (!reader.next(cells)) return Error(prefix + csv + "the file is empty (no header line)");
        for (const CsvCell& name : cells) {
            const Column* column = def->findColumn(name.text);
            if (column == nullptr) {
                return Error(prefix + csv + "the header names the unknown column '" + name.text + "'");
            }
            size_t index = static_cast<size_t>(column - def->columns.data());
            for (size_t seen : columnOf) {
                if (seen == index) return Error(prefix + csv + "the header names '" + name.text + "' twice");
            }
            columnOf.push_back(index);
        }
        wr::WriteTransaction tx(database.pages());
        wr::TableAppender appender(tx, *def, wr::readLongValueMaps(tx, *def));
        std::vector<Value> values;
        while (true) {
            try {
                if (!reader.next(cells)) break;
                if (cells.size() != columnOf.size()) {
                    throw FormatError("the line has " + std::to_string(cells.size()) + " cells, the header " +
                                      std::to_string(columnOf.size()));
                }
                values.assign(def->columns.size(), Value());
                for (size_t i = 0; i < cells.size(); ++i) {
                    values[columnOf[i]] = cellValue(def->columns[columnOf[i]], cells[i]);
                }
                appender.append(std::move(values));
            } catch (const IoError&) {
                throw;
            } catch (const std::exception& e) {
                throw std::runtime_error(csv + "line " + std::to_string(reader.line()) + ": " + e.what());
            }
            ++rows;
        }
        if (in.bad()) throw std::runtime_error(csv + "cannot read the file");
        appender.finish();
        tx.commit();
    } catch (const std::exception& e) {
        return Error(prefix + e.what());
    }
    return rows;
}

}  // namespace jet
