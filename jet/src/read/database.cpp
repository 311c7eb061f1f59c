/*
 * Opens a database from a file or from memory. Opening reads the header, refuses writable Jet 3
 * files and files too short to reach the catalog, and picks the page layout and code page. The
 * catalog is read lazily on first use and cached. Each public method catches JetError and returns
 * it as an Error that carries the database path.
 */
#include "jet/database.h"

#include "file/rollback_journal.h"
#include "file/system_file.h"
#include "jet/rollback_journal.h"
#include "read/code_page.h"
#include "read/page_file.h"
#include "read/row_decoder.h"


namespace jet {

namespace {
// The header is parsed from at most this many leading bytes.
constexpr size_t kHeaderBytes = 4096;
// The file needs one more page than the number of the catalog's table definition page.
constexpr uint32_t kMinimumPages = kCatalogTableDefinitionPage + 1;
}  // namespace

Database::Database(std::unique_ptr<PageFile> file, DatabaseHeader header,
                   std::unique_ptr<const CodePage> codePage)
    : file_(std::move(file)), header_(header), layout_(&layoutFor(header.version)), codePage_(std::move(codePage)) {}

Database::~Database() = default;

const std::string& Database::path() const { return file_->path(); }

bool Database::writable() const { return file_->writable(); }

Expected<std::unique_ptr<Database>> Database::open(const std::string& path, OpenMode mode) {
    auto file = PageFile::open(path, mode);
    if (!file) {
        return file.error();
    }
    return openPageFile(std::move(*file));
}

Expected<std::unique_ptr<Database>> Database::openMemory(std::vector<uint8_t> bytes,
                                                         std::string name, OpenMode mode) {
    return openPageFile(PageFile::fromMemory(std::move(bytes), std::move(name), mode));
}

Expected<std::unique_ptr<Database>> Database::openPageFile(std::unique_ptr<PageFile> file) {
    // The path is copied first because file is moved into the Database below and errors must still
    // name it.
    const std::string path = file->path();
    try {
        DatabaseHeader header = parseDatabaseHeader(file->readPrefix(kHeaderBytes));
        const FormatLayout& layout = layoutFor(header.version);
        // This check comes before the page size is set, so a writable Jet 3 file is refused before
        // any page is read.
        if (file->writable() && header.version != JetVersion::Jet4) {
            return Error(ErrorKind::Format, path, "",
                         "a Jet 3 (Access 97) database can only be opened read-only");
        }
        // pageCount below depends on the page size, so the size must be set first.
        file->setPageSize(layout.pageSize);
        if (file->pageCount() < kMinimumPages) {
            return Error(ErrorKind::Damage, path, "",
                         "cut short: " + std::to_string(file->fileSize()) + " bytes hold fewer than " +
                             std::to_string(kMinimumPages) + " pages of " +
                             std::to_string(layout.pageSize) + " bytes");
        }
        // Jet 4 texts are UTF-16 whatever the header's code page.
        auto codePage = header.version == JetVersion::Jet3 ? CodePage::open(header.codePage)
                                                           : std::make_unique<const CodePage>(CodePage::windows1252());
        return std::unique_ptr<Database>(new Database(std::move(file), header, std::move(codePage)));
    } catch (const JetError& e) {
        return errorOf(e, path);
    }
}

Error Database::errorFrom(const JetError& e) const { return errorOf(e, path()); }

const std::vector<CatalogEntry>& Database::loadCatalog() {
    // readCatalog runs once. If it throws, catalog_ stays empty and the next call tries again.
    if (!catalog_) {
        try {
            catalog_ = readCatalog(*this);
        } catch (const FormatError& e) {
            // Only FormatError gets the catalog prefix; any other JetError passes through
            // unchanged.
            throw FormatError(std::string("catalog (MSysObjects): ") + e.what());
        }
    }
    return *catalog_;
}

Expected<std::vector<CatalogEntry>> Database::catalog() {
    try {
        // Returns a copy of the cached vector.
        return loadCatalog();
    } catch (const JetError& e) {
        return errorFrom(e);
    }
}

Expected<std::vector<std::string>> Database::userTableNames() {
    try {
        std::vector<std::string> names;
        for (const auto& entry : loadCatalog()) {
            if (entry.isUserTable()) {
                names.push_back(entry.name);
            }
        }
        return names;
    } catch (const JetError& e) {
        return errorFrom(e);
    }
}

Expected<CatalogEntry> Database::findTable(std::string_view name) {
    try {
        for (const auto& entry : loadCatalog()) {
            // Tables, queries, linked tables and ODBC links are all matched. When names differ
            // only by case, the first entry in catalog order wins.
            bool tableLike = entry.type == object_type::kTable ||
                             entry.type == object_type::kQuery ||
                             entry.type == object_type::kLinkedTable ||
                             entry.type == object_type::kOdbcLink;
            if (tableLike && equalsIgnoringCase(entry.name, name)) {
                return entry;
            }
        }
        return Error(ErrorKind::Usage, path(), "", "no table named '" + std::string(name) + "'");
    } catch (const JetError& e) {
        return errorFrom(e);
    }
}

Expected<TableDefinition> Database::tableDefinition(std::string_view name) {
    auto entry = findTable(name);
    if (!entry) {
        return entry.error();
    }
    const std::string where = "table '" + entry->name + "'";
    // Queries are found by findTable but refused here; linked tables and ODBC links both get the
    // linked message below.
    if (entry->type == object_type::kQuery) {
        return Error(ErrorKind::Usage, path(), where, "it is a query; only tables can be read");
    }
    if (entry->type != object_type::kTable) {
        return Error(ErrorKind::Usage, path(), where,
                     "it is a linked table; its data lives in another database");
    }
    try {
        // The table is read through the file with this database's layout and code page.
        return readTableDefinition(*file_, RowFormat{*layout_, *codePage_}, entry->definitionPage(), entry->name);
    } catch (const JetError& e) {
        return errorOf(e, path(), where);
    }
}

Expected<Recordset> Database::openRecordset(std::string_view table, LockType lock) {
    auto definition = tableDefinition(table);
    if (!definition) {
        return definition.error();
    }
    const std::string name = definition->name;
    try {
        // The Recordset constructor may throw; its error names the table.
        return Recordset(*this, std::move(*definition), lock);
    } catch (const JetError& e) {
        return errorOf(e, path(), "table '" + name + "'");
    }
}

Status Database::close() {
    try {
        file_->close();
        return {};
    } catch (const JetError& e) {
        return errorFrom(e);
    }
}

// Success is judged by whether the journal can still be opened for reading after the removal. A
// journal that never existed therefore also counts as success.
Status discardRollbackJournal(const std::string& path) {
    const std::string journal = RollbackJournal::pathFor(path);
    SystemFile::remove(journal);
    std::string why;
    if (SystemFile::open(journal, SystemFile::Mode::Read, why).isOpen()) {
        return Error(ErrorKind::Io, path, "", "cannot remove the rollback journal " + journal);
    }
    return {};
}

}  // namespace jet
