// The catalog: the objects of MSysObjects in storage order, each with the
// type text that the ADOX catalog reports for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jet {

class Database;

// MSysObjects "Type" values.
namespace object_type {
inline constexpr int16_t kTable = 1;
inline constexpr int16_t kDatabase = 2;
inline constexpr int16_t kContainer = 3;
inline constexpr int16_t kOdbcLink = 4;
inline constexpr int16_t kQuery = 5;
inline constexpr int16_t kLinkedTable = 6;
inline constexpr int16_t kRelationship = 8;
}  // namespace object_type

// MSysObjects "Flags" bits of tables.
namespace object_flag {
inline constexpr uint32_t kSystem = 0x80000000;  // the engine's own tables
inline constexpr uint32_t kAccessSystem = 0x00000002;  // Access's hidden tables
}  // namespace object_flag

// ADOX type texts.
namespace adox_type {
inline constexpr const char* kTable = "TABLE";
inline constexpr const char* kSystemTable = "SYSTEM TABLE";
inline constexpr const char* kAccessTable = "ACCESS TABLE";
inline constexpr const char* kView = "VIEW";
inline constexpr const char* kLink = "LINK";
inline constexpr const char* kPassThrough = "PASS-THROUGH";
}  // namespace adox_type

struct CatalogEntry {
    int32_t id = 0;
    int32_t parentId = 0;
    std::string name;
    int16_t type = 0;
    uint32_t flags = 0;
    // "TABLE", "SYSTEM TABLE", "ACCESS TABLE", "VIEW", "LINK" or
    // "PASS-THROUGH"; empty for objects that ADOX's Tables does not list
    // (forms, containers, action and parameter queries...).
    std::string adoxType;

    // A table's definition starts on the page its id names.
    uint32_t definitionPage() const { return static_cast<uint32_t>(id) & 0x00FFFFFF; }
    bool isUserTable() const { return adoxType == adox_type::kTable; }
};

// Reads MSysObjects (and MSysQueries for the query kinds). Raises FormatError.
std::vector<CatalogEntry> readCatalog(Database& database);

}  // namespace jet
