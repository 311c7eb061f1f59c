#include "jet/create_database.h"

#include <chrono>
#include <ctime>
#include <filesystem>

#include "file/rollback_journal.h"
#include "file/system_file.h"
#include "jet/catalog.h"
#include "create/system_tables.h"
#include "create/new_table.h"
#include "create/table_definition.h"
#include "jet/format.h"
#include "jet/header.h"
#include "write/mutable_byte_view.h"
#include "write/data_page.h"
#include "write/index_update.h"
#include "write/table_append.h"
#include "write/usage_map.h"

namespace jet {

namespace {


const FormatLayout& kLayout = layoutFor(JetVersion::Jet4);
const uint32_t kPageSize = kLayout.pageSize;
constexpr uint32_t kFreeMapPage = 1;

// Pages of a file being built in memory.
class MemoryPages : public wr::PageAccess {
public:
    const FormatLayout& layout() const override { return kLayout; }
    uint32_t pageCount() const override { return static_cast<uint32_t>(pages_.size()); }
    Page read(uint32_t page) override { return Page(page, bytesOf(page)); }
    wr::MutablePage modify(uint32_t page) override { return wr::MutablePage(page, bytesOf(page)); }
    uint32_t allocate() override {
        pages_.push_back(std::make_shared<std::vector<uint8_t>>(kPageSize, 0));
        return pageCount() - 1;
    }
    void put(uint32_t page, const std::vector<uint8_t>& bytes) { *bytesOf(page) = bytes; }
    std::vector<uint8_t> image() const {
        std::vector<uint8_t> out;
        out.reserve(pages_.size() * kPageSize);
        for (const auto& p : pages_) out.insert(out.end(), p->begin(), p->end());
        return out;
    }

private:
    const std::shared_ptr<std::vector<uint8_t>>& bytesOf(uint32_t page) const {
        if (page >= pages_.size()) {
            throw FormatError("page " + std::to_string(page) + " lies past the end of the new file (" +
                              std::to_string(pages_.size()) + " pages)");
        }
        return pages_[page];
    }

    std::vector<std::shared_ptr<std::vector<uint8_t>>> pages_;
};

std::vector<uint8_t> headerPage(double now) {
    std::vector<uint8_t> page(kPageSize, 0);
    std::span<uint8_t> b(page);
    std::copy(header::kMagic.begin(), header::kMagic.end(), page.begin());
    std::copy(header::kJetFormatId.begin(), header::kJetFormatId.end(),
              page.begin() + header::kFormatIdOffset);
    MutableByteView(b, "header page").setU8(header::kVersionOffset, header::kVersionJet4);
    // Values Access keeps at the start of the masked area.
    static constexpr uint8_t kMaskedStart[] = {0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00,
                                               0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
                                               0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};
    std::copy(std::begin(kMaskedStart), std::end(kMaskedStart), page.begin() + header::kMaskedOffset);
    MutableByteView fields(b, "header page");
    fields.setU16(header::kCodePageOffset, 1252);
    fields.setU32(header::kEncryptionKeyOffset, 0);
    // No password: the stored bytes are the mask that the creation date gives.
    auto days = static_cast<uint32_t>(static_cast<int32_t>(now));
    for (uint32_t i = 0; i < layoutFor(JetVersion::Jet4).passwordLength; ++i) {
        fields.setU8(header::kPasswordOffset + i, static_cast<uint8_t>(days >> (8 * (i % 4))));
    }
    fields.setU32(header::kSortOrderOffset, sort_order::kGeneral);
    fields.setF64(header::kCreationDateOffset, now);
    applyHeaderMask(b, JetVersion::Jet4);
    return page;
}

// Lays out the tables and gives each its definition pages, map rows and
// index roots.
std::vector<wr::NewTable> planTables(const DatabaseSchema& schema, MemoryPages& pages) {
    std::vector<wr::NewTable> tables;
    for (const TableSchema& s : wr::systemTableSchemas()) tables.push_back(wr::planNewTable(s, table_type::kSystem));
    for (const TableSchema& s : schema.tables) tables.push_back(wr::planNewTable(s, table_type::kUser));
    // System definitions take pages 2 to 5; then the map pages.
    for (size_t i = 0; i < 4; ++i) {
        tables[i].def.firstPage = static_cast<uint32_t>(wr::kFirstSystemTablePage + i);
        tables[i].def.pages = {tables[i].def.firstPage};
    }
    while (pages.pageCount() < wr::kFirstSystemTablePage + 4) pages.allocate();
    std::vector<uint32_t*> mapSlots;
    for (wr::NewTable& t : tables) {
        std::vector<uint32_t*> own = wr::mapSlotsOf(t);
        mapSlots.insert(mapSlots.end(), own.begin(), own.end());
    }
    wr::placeMapRows(pages, mapSlots);
    // User table definitions follow, each on as many pages as it needs.
    for (size_t i = 4; i < tables.size(); ++i) wr::allocateDefinitionPages(pages, tables[i]);
    for (wr::NewTable& t : tables) wr::createIndexRoots(pages, t);
    return tables;
}

void fillCatalog(std::vector<wr::NewTable>& tables, MemoryPages& pages, double now) {
    wr::NewTable& catalog = tables[0];
    std::vector<std::vector<Value>> rows = wr::baseCatalogRows(now);
    for (size_t i = 4; i < tables.size(); ++i) {
        rows.push_back(wr::catalogRow(static_cast<int32_t>(tables[i].def.firstPage),
                                      wr::kTablesContainerId, tables[i].def.name,
                                      object_type::kTable, 0, now));
    }
    wr::TableAppender appender(pages, catalog.def, catalog.longValueMaps);
    for (auto& row : rows) appender.append(row);
    appender.finish();
    catalog.def.rowCount = appender.appended();
}

void writeDefinitions(const std::vector<wr::NewTable>& tables, MemoryPages& pages) {
    for (const wr::NewTable& t : tables) wr::writeDefinition(pages, t);
}

void writeFreePageMap(MemoryPages& pages) {
    wr::MutablePage page1 = pages.modify(kFreeMapPage);
    wr::initDataPage(page1, kLayout, kFreeMapPage);
    wr::addRow(page1, kLayout, wr::freePageMapRow(pages.pageCount()));
    wr::addRow(page1, kLayout, wr::emptyUsageMapRow());
}

}  // namespace

std::vector<uint8_t> buildDatabaseImage(const DatabaseSchema& schema, double now) {
    MemoryPages pages;
    pages.allocate();  // 0: header
    pages.allocate();  // 1: free-page map
    std::vector<wr::NewTable> tables = planTables(schema, pages);
    fillCatalog(tables, pages, now);
    writeDefinitions(tables, pages);
    pages.put(0, headerPage(now));
    writeFreePageMap(pages);
    return pages.image();
}

double currentJetDate() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    // The local date and time counted as days; from 1899-12-30 to
    // 1970-01-01: 25569.
    using namespace std::chrono;
    const sys_days day{year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
    const int seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return 25569.0 + static_cast<double>(day.time_since_epoch().count()) + seconds / 86400.0;
}

Status createDatabase(const std::string& path, const DatabaseSchema& schema) {
    const std::string prefix = path + ": ";
    if (Status s = validateSchema(schema); !s) return Error(prefix + s.error().message());
    std::vector<uint8_t> image;
    try {
        image = buildDatabaseImage(schema, currentJetDate());
    } catch (const JetError& e) {
        return Error(prefix + "cannot lay out the database: " + e.what());
    }
    std::string temporary = path + ".new-XXXXXX";
    std::string reason;
    SystemFile file = SystemFile::createUnique(temporary, reason);
    if (!file.isOpen()) return Error(prefix + "cannot create a file beside it: " + reason);
    size_t written = 0;
    while (written < image.size()) {
        const int64_t n = file.writeAt(written, std::span<const uint8_t>(image).subspan(written), reason);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    bool ok = written == image.size() && file.flush(reason);
    ok = file.close(reason) && ok;
    // A rollback journal left by an interrupted commit on a file of the same
    // name would be undone onto the new one at its first open.
    if (ok) SystemFile::remove(RollbackJournal::pathFor(path));
    if (!ok || !SystemFile::rename(temporary, path, reason)) {
        SystemFile::remove(temporary);
        return Error(prefix + "cannot write the new database: " + reason);
    }
    return {};
}

}  // namespace jet
