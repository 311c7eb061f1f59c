// The description of a new database: its tables, each with its columns
// (name, type, and the size of text and binary columns), read from JSON:
//
//   {"tables": [{"name": "Orders",
//                "columns": [{"name": "Symbol", "type": "text", "size": 20},
//                            {"name": "price", "type": "double"}]}]}
//
// Types: boolean, byte, integer, long, money, single, double, datetime,
// text (size in characters, 1 to 255, default 255), memo, binary (size in
// bytes, 1 to 510, default 255), ole, guid. A long column may be an
// AutoNumber ("autoNumber": true): a record added without its value gets
// the table's next number, as Access numbers a new table's ID column.
//
// A table may name its primary key and further indexes (ascending, up to
// ten columns each, no memo, OLE or binary column):
//
//   "primaryKey": ["OrderID"],
//   "indexes": [{"name": "BySymbol", "columns": ["Symbol"], "unique": true}]
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jet/error.h"
#include "jet/format.h"

namespace jet {

struct ColumnSchema {
    std::string name;
    ColumnType type = ColumnType::Text;
    uint16_t size = 0;  // characters of a text column, bytes of a binary column; else 0
    bool autoNumber = false;  // long columns only
};

struct IndexSchema {
    std::string name;                  // "PrimaryKey" for the primary key
    std::vector<std::string> columns;  // column names, in key order
    bool unique = false;
    bool primaryKey = false;           // unique, and no column may be Null
};

struct TableSchema {
    std::string name;
    std::vector<ColumnSchema> columns;
    std::vector<IndexSchema> indexes = {};  // the primary key first when there is one
};

struct DatabaseSchema {
    std::vector<TableSchema> tables;
};

// The type of that schema name ("text", "long"...), if it is one.
std::optional<ColumnType> columnTypeFromSchemaName(std::string_view name);

// Checks names, types and sizes: an Error naming the table or column and
// the cause when the schema cannot be made into a database.
Status validateSchema(const DatabaseSchema& schema);

// Parses and validates the JSON text; source names it in messages.
Expected<DatabaseSchema> parseSchemaJson(std::string_view json, std::string_view source);

}  // namespace jet
