// An open Access database (.mdb, Jet 3 or Jet 4): the entry point of the
// engine. Every public operation returns a value or an Error that names the
// file and the cause; a damaged file never crashes or hangs the caller.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jet/catalog.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/header.h"
#include "jet/open_mode.h"
#include "jet/recordset.h"
#include "jet/table_definition.h"

namespace jet {

class PageFile;
class CodePage;

class Database {
public:
    // Opens an existing file. Refuses ACE (.accdb) files, password
    // protected and encrypted databases, files that are not Jet files, and
    // Jet 3 files whose code page the system cannot convert.
    // Writing needs a Jet 4 file.
    static Expected<std::unique_ptr<Database>> open(const std::string& path,
                                                    OpenMode mode = OpenMode::ReadOnly);
    // The same over bytes in memory; name stands for the file in messages.
    static Expected<std::unique_ptr<Database>> openMemory(std::vector<uint8_t> bytes,
                                                          std::string name,
                                                          OpenMode mode = OpenMode::ReadOnly);

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    const std::string& path() const;
    JetVersion version() const { return header_.version; }
    const DatabaseHeader& header() const { return header_; }
    const FormatLayout& layout() const { return *layout_; }
    bool writable() const;

    // Every object of MSysObjects in storage order.
    Expected<std::vector<CatalogEntry>> catalog();
    // The names of the user tables (ADOX type "TABLE") in catalog order.
    Expected<std::vector<std::string>> userTableNames();
    // The catalog entry of a table, view or link by name (without regard to
    // case); an Error when there is none.
    Expected<CatalogEntry> findTable(std::string_view name);
    // The definition of the table of that name (without regard to case).
    Expected<TableDefinition> tableDefinition(std::string_view name);

    // Opens a recordset over the whole table of that name (without regard to
    // case), positioned on its first record.
    Expected<Recordset> openRecordset(std::string_view table, LockType lock = LockType::ReadOnly);

    // Writes out whatever is pending and releases the file.
    Status close();

private:
    friend class DatabaseInternals;  // the engine's own modules (src/read/database_internals.h)
    Error errorFrom(const JetError& e) const;
    Database(std::unique_ptr<PageFile> file, DatabaseHeader header, std::unique_ptr<const CodePage> codePage);
    static Expected<std::unique_ptr<Database>> openPageFile(std::unique_ptr<PageFile> file);
    const std::vector<CatalogEntry>& loadCatalog();

    std::unique_ptr<PageFile> file_;
    DatabaseHeader header_;
    const FormatLayout* layout_;
    std::unique_ptr<const CodePage> codePage_;  // Jet 3 texts
    std::optional<std::vector<CatalogEntry>> catalog_;
};

}  // namespace jet
