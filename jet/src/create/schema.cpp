#include "jet/create_schema.h"

#include <nlohmann/json.hpp>

#include "jet/table_definition.h"
#include "read/text_codec.h"

namespace jet {

namespace {

constexpr size_t kMaxNameLength = 64;
constexpr size_t kMaxColumns = 255;
constexpr uint16_t kMaxTextSize = 255;
constexpr uint16_t kMaxBinarySize = 510;
constexpr uint16_t kDefaultSize = 255;
constexpr size_t kMaxIndexColumns = 10;
constexpr const char* kPrimaryKeyName = "PrimaryKey";

struct TypeName {
    const char* name;
    ColumnType type;
};

constexpr TypeName kTypeNames[] = {
    {"boolean", ColumnType::Boolean}, {"byte", ColumnType::Byte},
    {"integer", ColumnType::Integer}, {"long", ColumnType::Long},
    {"money", ColumnType::Currency},  {"single", ColumnType::Single},
    {"double", ColumnType::Double},   {"datetime", ColumnType::DateTime},
    {"text", ColumnType::Text},       {"memo", ColumnType::Memo},
    {"binary", ColumnType::Binary},   {"ole", ColumnType::Ole},
    {"guid", ColumnType::Guid},
};

bool isSchemaType(ColumnType type) {
    for (const TypeName& t : kTypeNames) {
        if (t.type == type) return true;
    }
    return false;
}

bool takesSize(ColumnType type) { return type == ColumnType::Text || type == ColumnType::Binary; }

Status checkName(std::string_view what, const std::string& name) {
    if (name.empty()) return Error(std::string(what) + " has an empty name");
    // The limit counts characters as Access stores them (UTF-16), not bytes.
    std::u16string units;
    if (!utf8ToUtf16Units(name, units)) {
        return Error(std::string(what) + " \"" + name + "\": the name is not valid UTF-8");
    }
    if (units.size() > kMaxNameLength) {
        return Error(std::string(what) + " \"" + name + "\": the name is longer than 64 characters");
    }
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '.' || c == '!' || c == '`' || c == '[' ||
            c == ']') {
            return Error(std::string(what) + " \"" + name +
                         "\": a name may not hold control characters or . ! ` [ ]");
        }
    }
    if (name.front() == ' ') {
        return Error(std::string(what) + " \"" + name + "\": a name may not begin with a blank");
    }
    return {};
}

bool indexable(ColumnType type) {
    return type != ColumnType::Memo && type != ColumnType::Ole && type != ColumnType::Binary;
}

Status checkIndex(const TableSchema& table, const IndexSchema& index) {
    const std::string where = "table \"" + table.name + "\", index";
    if (Status s = checkName(where, index.name); !s) return s;
    const std::string idx = where + " \"" + index.name + "\"";
    if (index.columns.empty()) return Error(idx + " names no column");
    if (index.columns.size() > kMaxIndexColumns) return Error(idx + " names more than 10 columns");
    for (size_t i = 0; i < index.columns.size(); ++i) {
        const std::string& name = index.columns[i];
        const ColumnSchema* column = nullptr;
        for (const ColumnSchema& c : table.columns) {
            if (equalsIgnoringCase(c.name, name)) column = &c;
        }
        if (column == nullptr) return Error(idx + ": no column \"" + name + "\"");
        if (!indexable(column->type)) {
            return Error(idx + ": a " + std::string(columnTypeName(column->type)) +
                         " column cannot be indexed");
        }
        for (size_t j = 0; j < i; ++j) {
            if (equalsIgnoringCase(index.columns[j], name)) {
                return Error(idx + ": the column \"" + name + "\" appears twice");
            }
        }
    }
    return {};
}

Status checkTable(const TableSchema& table) {
    if (Status s = checkName("table", table.name); !s) return s;
    if (table.name.size() >= 4 && equalsIgnoringCase(table.name.substr(0, 4), "MSys")) {
        return Error("table \"" + table.name + "\": names beginning with MSys are the system's");
    }
    const std::string where = "table \"" + table.name + "\"";
    if (table.columns.empty()) return Error(where + " has no columns");
    if (table.columns.size() > kMaxColumns) return Error(where + " has more than 255 columns");
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const ColumnSchema& c = table.columns[i];
        if (Status s = checkName(where + ", column", c.name); !s) return s;
        for (size_t j = 0; j < i; ++j) {
            if (equalsIgnoringCase(table.columns[j].name, c.name)) {
                return Error(where + ": the column name \"" + c.name + "\" appears twice");
            }
        }
        const std::string col = where + ", column \"" + c.name + "\"";
        if (!isSchemaType(c.type)) {
            return Error(col + ": the type " + std::string(columnTypeName(c.type)) +
                         " cannot be created");
        }
        if (c.type == ColumnType::Text && (c.size < 1 || c.size > kMaxTextSize)) {
            return Error(col + ": a text size must be 1 to 255 characters");
        }
        if (c.type == ColumnType::Binary && (c.size < 1 || c.size > kMaxBinarySize)) {
            return Error(col + ": a binary size must be 1 to 510 bytes");
        }
        if (c.autoNumber && c.type != ColumnType::Long) {
            return Error(col + ": only a long column can be an AutoNumber");
        }
        if (!takesSize(c.type) && c.size != 0) {
            return Error(col + ": the type " + std::string(columnTypeName(c.type)) +
                         " takes no size");
        }
    }
    for (size_t i = 0; i < table.indexes.size(); ++i) {
        if (Status s = checkIndex(table, table.indexes[i]); !s) return s;
        for (size_t j = 0; j < i; ++j) {
            if (equalsIgnoringCase(table.indexes[j].name, table.indexes[i].name)) {
                return Error(where + ": the index name \"" + table.indexes[i].name + "\" appears twice");
            }
        }
    }
    return {};
}

ColumnSchema parseColumn(const nlohmann::json& j, const std::string& table) {
    const std::string where = "table \"" + table + "\"";
    if (!j.is_object()) throw UsageError(where + ": a column must be a JSON object");
    ColumnSchema c;
    if (!j.contains("name") || !j["name"].is_string()) {
        throw UsageError(where + ": a column has no \"name\" text");
    }
    c.name = j["name"].get<std::string>();
    const std::string col = where + ", column \"" + c.name + "\"";
    if (!j.contains("type") || !j["type"].is_string()) {
        throw UsageError(col + " has no \"type\" text");
    }
    std::string typeName = j["type"].get<std::string>();
    std::optional<ColumnType> type = columnTypeFromSchemaName(typeName);
    if (!type) throw UsageError(col + ": unknown type \"" + typeName + "\"");
    c.type = *type;
    if (j.contains("size")) {
        const nlohmann::json& size = j["size"];
        if (!size.is_number_integer() || size.get<int64_t>() < 0 || size.get<int64_t>() > 65535) {
            throw UsageError(col + ": \"size\" must be a whole number");
        }
        c.size = static_cast<uint16_t>(size.get<int64_t>());
    } else if (takesSize(c.type)) {
        c.size = kDefaultSize;
    }
    if (j.contains("autoNumber")) {
        if (!j["autoNumber"].is_boolean()) throw UsageError(col + ": \"autoNumber\" must be true or false");
        c.autoNumber = j["autoNumber"].get<bool>();
    }
    for (const auto& item : j.items()) {
        if (item.key() != "name" && item.key() != "type" && item.key() != "size" &&
            item.key() != "autoNumber") {
            throw UsageError(col + ": unknown key \"" + item.key() + "\"");
        }
    }
    return c;
}

std::vector<std::string> parseColumnNames(const nlohmann::json& j, const std::string& where) {
    if (!j.is_array()) throw UsageError(where + ": \"columns\" must be a list of column names");
    std::vector<std::string> names;
    for (const nlohmann::json& name : j) {
        if (!name.is_string()) throw UsageError(where + ": \"columns\" must be a list of column names");
        names.push_back(name.get<std::string>());
    }
    return names;
}

IndexSchema parseIndex(const nlohmann::json& j, const std::string& table) {
    const std::string where = "table \"" + table + "\"";
    if (!j.is_object()) throw UsageError(where + ": an index must be a JSON object");
    if (!j.contains("name") || !j["name"].is_string()) {
        throw UsageError(where + ": an index has no \"name\" text");
    }
    IndexSchema index;
    index.name = j["name"].get<std::string>();
    const std::string idx = where + ", index \"" + index.name + "\"";
    if (!j.contains("columns")) throw UsageError(idx + " has no \"columns\" list");
    index.columns = parseColumnNames(j["columns"], idx);
    for (const auto& item : j.items()) {
        if (item.key() == "unique") {
            if (!item.value().is_boolean()) throw UsageError(idx + ": \"unique\" must be true or false");
            index.unique = item.value().get<bool>();
        } else if (item.key() != "name" && item.key() != "columns") {
            throw UsageError(idx + ": unknown key \"" + item.key() + "\"");
        }
    }
    return index;
}

TableSchema parseTable(const nlohmann::json& j) {
    if (!j.is_object()) throw UsageError("a table must be a JSON object");
    TableSchema t;
    if (!j.contains("name") || !j["name"].is_string()) {
        throw UsageError("a table has no \"name\" text");
    }
    t.name = j["name"].get<std::string>();
    if (!j.contains("columns") || !j["columns"].is_array()) {
        throw UsageError("table \"" + t.name + "\" has no \"columns\" list");
    }
    for (const nlohmann::json& column : j["columns"]) t.columns.push_back(parseColumn(column, t.name));
    if (j.contains("primaryKey")) {
        IndexSchema key{kPrimaryKeyName, parseColumnNames(j["primaryKey"], "table \"" + t.name + "\", primary key"),
                        true, true};
        t.indexes.push_back(std::move(key));
    }
    if (j.contains("indexes")) {
        if (!j["indexes"].is_array()) throw UsageError("table \"" + t.name + "\": \"indexes\" must be a list");
        for (const nlohmann::json& index : j["indexes"]) t.indexes.push_back(parseIndex(index, t.name));
    }
    for (const auto& item : j.items()) {
        if (item.key() != "name" && item.key() != "columns" && item.key() != "primaryKey" &&
            item.key() != "indexes") {
            throw UsageError("table \"" + t.name + "\": unknown key \"" + item.key() + "\"");
        }
    }
    return t;
}

}  // namespace

std::optional<ColumnType> columnTypeFromSchemaName(std::string_view name) {
    for (const TypeName& t : kTypeNames) {
        if (name == t.name) return t.type;
    }
    return std::nullopt;
}

Status validateSchema(const DatabaseSchema& schema) {
    for (size_t i = 0; i < schema.tables.size(); ++i) {
        if (Status s = checkTable(schema.tables[i]); !s) return s;
        for (size_t j = 0; j < i; ++j) {
            if (equalsIgnoringCase(schema.tables[j].name, schema.tables[i].name)) {
                return Error("the table name \"" + schema.tables[i].name + "\" appears twice");
            }
        }
    }
    return {};
}

Expected<DatabaseSchema> parseSchemaJson(std::string_view json, std::string_view source) {
    const std::string prefix = std::string(source) + ": ";
    DatabaseSchema schema;
    try {
        nlohmann::json root = nlohmann::json::parse(json);
        if (!root.is_object() || !root.contains("tables") || !root["tables"].is_array()) {
            return Error(prefix + "the schema must be an object with a \"tables\" list");
        }
        for (const nlohmann::json& table : root["tables"]) schema.tables.push_back(parseTable(table));
    } catch (const nlohmann::json::exception& e) {
        return Error(prefix + "not valid JSON: " + e.what());
    } catch (const UsageError& e) {
        return Error(prefix + e.what());
    }
    if (Status s = validateSchema(schema); !s) return Error(prefix + s.error().message());
    return schema;
}

}  // namespace jet
