#include "jet/database_check.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "jet/catalog.h"
#include "jet/database.h"
#include "read/database_internals.h"
#include "read/index_expectations.h"
#include "read/index_tree_check.h"
#include "read/page_file.h"
#include "read/structure_check.h"
#include "read/usage_map.h"

namespace jet {

namespace {

std::string n(uint64_t value) { return std::to_string(value); }

constexpr uint32_t kNoOwner = 0;  // page 0 is the header: no table starts there

// What every page of the file is, read once: the table definition page
// that owns each data page (kNoOwner for other pages and long-value pages),
// and the pages whose page mark is wrong.
struct PageInventory {
    std::vector<uint8_t> types;
    std::vector<uint32_t> owners;
    std::vector<bool> longValue;  // a data page marked as a long value page
    std::vector<bool> free;  // the file's map of free pages (page 1) lists it
};

// Who holds each page, as the tables' maps and definitions say: for the
// map of free pages against the pages in use, and long value pages
// against the long value maps.
struct PageHolders {
    std::vector<std::string> holder;  // empty: no one
    void hold(uint32_t number, const std::string& what) {
        if (number < holder.size() && holder[number].empty()) holder[number] = what;
    }
};

// The file's map of free pages: page 1, row 0, an inline map (a set bit is
// a free page; it may reach past the file's end). A page Access let go of
// keeps its old header.
void readFreePages(PageFile& file, const FormatLayout& layout, PageInventory& inventory) {
    inventory.free.assign(file.pageCount(), false);
    constexpr uint32_t kFreeMapPage = 1;
    if (file.pageCount() <= kFreeMapPage || file.page(kFreeMapPage).type() != page_type::kData) return;
    DataPage holder(file.page(kFreeMapPage), layout);
    if (holder.slotCount() == 0) return;
    ByteView map = holder.row(0);
    if (map.size() < 5 || map.u8(0) != usage_map::kInline) return;
    const uint64_t first = map.u32(1);
    for (size_t i = 5; i < map.size(); ++i) {
        for (unsigned bit = 0; bit < 8; ++bit) {
            const uint64_t number = first + (i - 5) * 8 + bit;
            if (((map.u8(i) >> bit) & 1) != 0 && number < inventory.free.size()) inventory.free[number] = true;
        }
    }
}

PageInventory takeInventory(PageFile& file, const FormatLayout& layout, std::vector<std::string>& findings) {
    PageInventory inventory;
    inventory.types.resize(file.pageCount(), page_type::kDatabaseHeader);
    inventory.owners.resize(file.pageCount(), kNoOwner);
    inventory.longValue.resize(file.pageCount(), false);
    for (uint32_t number = 1; number < file.pageCount(); ++number) {
        Page page = file.page(number);
        const uint8_t type = page.type();
        inventory.types[number] = type;
        if (type == page_type::kDatabaseHeader || type > page_type::kUsageMap) continue;
        // Data pages get theirs checked with their table's rows.
        if (type != page_type::kData && page.view().u8(1) != kPageMark) {
            findings.push_back("page " + n(number) + ": its second byte is " + n(page.view().u8(1)) + ", not " +
                               n(kPageMark));
        }
        // The owner from the header alone: the rest of the page is checked
        // with its table's rows.
        if (type == page_type::kData) {
            auto owner = page.view().bytes(layout.dataOwnerOffset, long_value::kPageTag.size());
            if (!std::equal(owner.begin(), owner.end(), long_value::kPageTag.begin())) {
                inventory.owners[number] = page.view().u32(layout.dataOwnerOffset);
            } else {
                inventory.longValue[number] = true;
            }
        }
    }
    try {
        readFreePages(file, layout, inventory);
    } catch (const FormatError& e) {
        findings.push_back("the map of free pages: " + std::string(e.what()));
        return inventory;
    }
    try {
        checkFreePageMapLength(file, layout);
    } catch (const FormatError& e) {
        findings.push_back(e.what());
    }
    return inventory;
}

constexpr uint32_t kFreePageMapPage = 1;

std::string pageKind(const PageInventory& inventory, uint32_t number) {
    const uint8_t type = inventory.types[number];
    if (type == page_type::kUsageMap) return "a usage map page";
    if (type != page_type::kData) return "not a data page (type " + n(type) + ")";
    if (number == kFreePageMapPage) return "the map of free pages";
    if (inventory.longValue[number]) return "a long value page";
    if (inventory.owners[number] == kNoOwner) return "a page of usage map rows";
    return "a data page of the table on page " + n(inventory.owners[number]);
}

class TableCheck {
public:
    TableCheck(Database& database, const PageInventory& inventory, PageHolders& holders,
               std::vector<std::string>& findings)
        : database_(database), file_(DatabaseInternals::pages(database)), layout_(database.layout()),
          inventory_(inventory), holders_(holders), findings_(findings) {}

    void run(const CatalogEntry& entry) {
        prefix_ = "table '" + entry.name + "': ";
        try {
            const TableDefinition table =
                readTableDefinition(file_, DatabaseInternals::rowFormat(database_), entry.definitionPage(), entry.name);
            checkDefinition(file_, layout_, table);
            for (uint32_t number : table.pages) holders_.hold(number, "a definition page of table '" + entry.name + "'");
            holdMapRows(table);
            checkPages(table);
        } catch (const JetError& e) {
            finding(e.what());
        }
    }

private:
    void finding(const std::string& cause) { findings_.push_back(prefix_ + cause); }

    // The usage maps against the pages they claim, every data page, the
    // counts, then the indexes against the rows.
    void checkPages(const TableDefinition& table) {
        const std::vector<uint32_t> pages = readUsageMap(file_, layout_, table.usageMap);
        std::vector<uint32_t> own;
        for (uint32_t number : pages) {
            if (inventory_.owners[number] == table.firstPage) {
                own.push_back(number);
            } else {
                finding("usage map claims page " + n(number) + ", which is " + pageKind(inventory_, number));
                sound_ = false;
            }
        }
        for (uint32_t number = 0; number < inventory_.owners.size(); ++number) {
            if (inventory_.owners[number] == table.firstPage && !inventory_.free[number] &&
                !std::binary_search(pages.begin(), pages.end(), number)) {
                finding("data page " + n(number) + " of the table is not in its usage map");
                sound_ = false;
            }
        }
        for (uint32_t number : readUsageMap(file_, layout_, table.freeMap)) {
            if (!std::binary_search(pages.begin(), pages.end(), number)) {
                finding("free space map claims page " + n(number) + ", which its usage map does not");
            }
        }
        for (const RealIndex& index : table.realIndexes) {
            std::vector<uint32_t> indexPages;
            for (uint32_t number : readUsageMap(file_, layout_, index.usageMap)) {
                const uint8_t type = inventory_.types[number];
                if (type != page_type::kIndexNode && type != page_type::kIndexLeaf) {
                    finding("the usage map of real index " + n(index.number) + " claims page " + n(number) +
                            ", which is not an index page (type " + n(type) + ")");
                } else {
                    indexPages.push_back(number);
                    holders_.hold(number, "an index page of table '" + table.name + "'");
                }
            }
            checkIndexTree(file_, layout_, index.firstPage, indexPages,
                           prefix_ + "real index " + n(index.number) + ": ", findings_);
        }
        for (uint32_t number : own) holders_.hold(number, "a data page of table '" + table.name + "'");
        checkLongValuePages(table);
        checkRows(table, own);
    }

    // The pages that hold the table's map rows are in use.
    void holdMapRows(const TableDefinition& table) {
        const std::string what = "a page of usage map rows";
        holders_.hold(pointerPage(table.usageMap), what);
        holders_.hold(pointerPage(table.freeMap), what);
        for (const RealIndex& index : table.realIndexes) holders_.hold(pointerPage(index.usageMap), what);
        for (const LongValueMapPointers& maps : readLongValueMapPointers(file_, layout_, table)) {
            if (maps.used != 0) holders_.hold(pointerPage(maps.used), what);
            if (maps.free != 0) holders_.hold(pointerPage(maps.free), what);
        }
    }

    // Jet 4: the pages each memo and OLE column's map lists are long value
    // pages.
    void checkLongValuePages(const TableDefinition& table) {
        for (const LongValueMapPointers& maps : readLongValueMapPointers(file_, layout_, table)) {
            if (maps.used == 0) continue;
            const Column* column = table.columnByNumber(maps.column);
            const std::string name = column != nullptr ? column->name : n(maps.column);
            for (uint32_t number : readUsageMap(file_, layout_, maps.used)) {
                if (!inventory_.longValue[number] || inventory_.types[number] != page_type::kData) {
                    finding("the long value map of column '" + name + "' claims page " + n(number) + ", which is " +
                            pageKind(inventory_, number));
                    continue;
                }
                holders_.hold(number, "a long value page of table '" + table.name + "'");
            }
        }
    }

    void checkRows(const TableDefinition& table, const std::vector<uint32_t>& pages) {
        DataPageCheck check(file_, DatabaseInternals::rowFormat(database_), table);
        std::optional<IndexExpectations> expectations;
        if (!table.realIndexes.empty()) expectations.emplace(database_, table);
        uint64_t rows = 0;
        for (uint32_t number : pages) {
            try {
                DataPage page(file_.page(number), layout_);
                rows += check.check(page, [&](uint16_t slot, const std::vector<Value>& values) {
                    if (expectations) expectations->addRow(number, slot, values);
                });
            } catch (const FormatError& e) {
                finding(e.what());
                sound_ = false;
            }
        }
        if (!sound_) return;  // the counts and indexes would only repeat the fault
        // Access keeps the counts of its own tables loosely (MSysACEs).
        if (rows != table.rowCount && table.tableType == table_type::kUser) {
            finding("the definition counts " + n(table.rowCount) + " rows, its data pages hold " + n(rows));
        }
        if (check.largestAutoNumber() > table.autoNumber) {
            finding("an AutoNumber value " + n(check.largestAutoNumber()) + " lies past the table's counter (" +
                    n(table.autoNumber) + ")");
        }
        if (expectations) expectations->checkTrees(check.movedRows(), findings_);
    }

    Database& database_;
    PageFile& file_;
    const FormatLayout& layout_;
    const PageInventory& inventory_;
    PageHolders& holders_;
    std::vector<std::string>& findings_;
    std::string prefix_;
    bool sound_ = true;  // no fault found in the table's pages so far
};

// The map of free pages against the pages in use: a page a table holds
// must not be listed free. A page listed in use that no one holds is a
// leak (Access leaves them too), not damage: it is not reported; nor is a
// long value page in no long value map (Access 2000 lists none).
void checkFreePages(const PageInventory& inventory, const PageHolders& holders, std::vector<std::string>& findings) {
    for (uint32_t number = 0; number < holders.holder.size(); ++number) {
        if (!holders.holder[number].empty() && inventory.free[number]) {
            findings.push_back("page " + n(number) + " is listed free by the map of free pages (page 1), yet it is " +
                               holders.holder[number]);
        }
    }
}

// The data pages no table's rows are checked with (long value pages, pages
// of usage map rows, the map of free pages): their header and slots; and
// every data page in use names a table of the catalog as its owner (or
// none). Pages listed free keep what they held: they are passed over.
void checkOtherDataPages(PageFile& file, const FormatLayout& layout, const PageInventory& inventory,
                         const std::vector<CatalogEntry>& catalog, std::vector<std::string>& findings) {
    std::set<uint32_t> definitions;
    for (const CatalogEntry& entry : catalog) {
        if (entry.type == object_type::kTable) definitions.insert(entry.definitionPage());
    }
    for (uint32_t number = 1; number < inventory.types.size(); ++number) {
        if (inventory.types[number] != page_type::kData || inventory.free[number]) continue;
        const uint32_t owner = inventory.owners[number];
        if (owner != kNoOwner && number != kFreePageMapPage && definitions.count(owner) == 0) {
            findings.push_back("data page " + n(number) + " names page " + n(owner) +
                               " as its table's definition, which is no table's");
            continue;
        }
        if (owner != kNoOwner && number != kFreePageMapPage) continue;  // checked with its table's rows
        try {
            checkDataPageLayout(DataPage(file.page(number), layout), layout);
        } catch (const FormatError& e) {
            findings.push_back(e.what());
        }
    }
}

// Each table of the catalog has a definition of its own.
void checkCatalogDefinitions(const std::vector<CatalogEntry>& catalog, std::vector<std::string>& findings) {
    std::map<uint32_t, std::string> named;
    for (const CatalogEntry& entry : catalog) {
        if (entry.type != object_type::kTable) continue;
        auto [at, added] = named.emplace(entry.definitionPage(), entry.name);
        if (!added) {
            findings.push_back("the catalog gives tables '" + at->second + "' and '" + entry.name +
                               "' the same definition page " + n(entry.definitionPage()));
        }
    }
}

}  // namespace

Expected<std::vector<std::string>> checkDatabase(Database& database) {
    auto catalog = database.catalog();
    if (!catalog) {
        return catalog.error();
    }
    std::vector<std::string> findings;
    PageFile& file = DatabaseInternals::pages(database);
    try {
        checkWholePages(file);
    } catch (const FormatError& e) {
        findings.push_back(e.what());
    }

    try {
        const PageInventory inventory = takeInventory(file, database.layout(), findings);
        checkCatalogDefinitions(*catalog, findings);
        checkOtherDataPages(file, database.layout(), inventory, *catalog, findings);
        PageHolders holders;
        holders.holder.resize(file.pageCount());
        for (const auto& entry : *catalog) {
            if (entry.type == object_type::kTable) {
                TableCheck(database, inventory, holders, findings).run(entry);
            }
        }
        checkFreePages(inventory, holders, findings);
    } catch (const JetError& e) {
        return errorOf(e, database.path());
    }
    return findings;
}

}  // namespace jet
