// Damaged files: one field of a small real database corrupted at a time.
// Each corruption must give its exact error, naming the file, the table or
// structure, and the cause; none may crash or hang.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "jet/csv_export.h"
#include "jet/database.h"
#include "read/data_page.h"
#include "read/page_file.h"
#include "read/table_scan.h"
#include "test_files.h"
#include "read/database_internals.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(Bytes& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) {
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}
// Little-endian readers that match put16 and put32.
uint16_t get16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t get32(const Bytes& b, size_t at) {
    // The top byte is widened to uint32_t before the 24-bit shift so that a byte of 0x80 or more
    // is not shifted into the sign bit of an int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

// Where the structures of one table lie in an intact sample file, found
// with the reader itself.
struct Layout {
    Bytes bytes;
    uint32_t pageSize = 0;
    uint32_t pageCount = 0;
    uint32_t tdefPage = 0;
    size_t tdef = 0;  // file offset of the definition page
    const jet::FormatLayout* format = nullptr;
    uint32_t mapPage = 0;
    uint16_t mapSlot = 0;
    size_t mapRow = 0;  // file offset of the usage map row
    jet::RowLocation firstRow;
    size_t slotWord = 0;  // file offset of the first live row's slot word
    size_t row = 0;       // file offset of the first live row
    size_t rowEnd = 0;    // file offset just past it
    std::vector<std::string> columns;

    size_t page(uint32_t number) const { return size_t{number} * pageSize; }
};

// Everything is found by opening the intact bytes with the reader itself: the definition page
// comes from the catalog entry, the usage map pointer is split into page and slot, and the first
// live row is element 0 of listRows, which throws if the table has no rows.
Layout locate(const std::string& file, const std::string& table) {
    Layout l;
    l.bytes = jet_test::readBytes(jet_test::samplePath(file));
    auto db = jet::Database::openMemory(l.bytes, file);
    EXPECT_TRUE(db);
    auto& database = **db;
    l.format = &database.layout();
    l.pageSize = database.layout().pageSize;
    // The page count is the file size divided by the page size, rounded down; several expected
    // messages quote it.
    l.pageCount = static_cast<uint32_t>(l.bytes.size() / l.pageSize);
    auto entry = database.findTable(table);
    l.tdefPage = entry->definitionPage();
    l.tdef = l.page(l.tdefPage);
    auto def = database.tableDefinition(table);
    for (const auto& column : def->columns) {
        l.columns.push_back(column.name);
    }
    l.mapPage = jet::pointerPage(def->usageMap);
    l.mapSlot = jet::pointerSlot(def->usageMap);
    jet::DataPage mapHolder(jet::DatabaseInternals::pages(database).page(l.mapPage), database.layout());
    // A row's file offset is its page's start plus the low 13 bits of its slot word.
    l.mapRow = l.page(l.mapPage) + (mapHolder.slotWord(l.mapSlot) & 0x1FFF);
    l.firstRow = jet::listRows(jet::DatabaseInternals::pages(database), database.layout(), *def).at(0);
    jet::DataPage data(jet::DatabaseInternals::pages(database).page(l.firstRow.page), database.layout());
    // Slot words are two bytes each, starting at dataFirstSlotOffset, so slot k's word sits 2k
    // bytes further on.
    l.slotWord = l.page(l.firstRow.page) + l.format->dataFirstSlotOffset + 2 * l.firstRow.slot;
    auto row = data.row(l.firstRow.slot);
    l.row = l.page(l.firstRow.page) + (data.slotWord(l.firstRow.slot) & 0x1FFF);
    // The row's end comes from the decoded row's size rather than from the neighbouring slot word.
    l.rowEnd = l.row + row.size();
    return l;
}

// Row geometry of a Jet 4 row with variable-length columns.
struct Jet4Row {
    size_t maskStart;  // file offsets
    size_t countAt;
    uint16_t varCount;
    // The offsets grow downward from the count: entry(0) is 2 bytes below countAt and entry(i) is
    // 2(i + 1) below. For example, a 100-byte row with 10 columns has a 2-byte null mask at 98,
    // the count at 96, entry(0) at 94 and entry(1) at 92.
    size_t entry(size_t i) const { return countAt - 2 * (i + 1); }
};

Jet4Row jet4Row(const Layout& l) {
    // A Jet 4 row starts with its two-byte column count, which sizes the null mask at the row's
    // end: one bit per column, rounded up to whole bytes.
    uint16_t columns = get16(l.bytes, l.row);
    Jet4Row r{};
    r.maskStart = l.rowEnd - (columns + 7) / 8;
    r.countAt = r.maskStart - 2;
    r.varCount = get16(l.bytes, r.countAt);
    return r;
}

// Opens the bytes and exports every user table; the first error, or "".
std::string firstError(Bytes bytes, const std::string& name) {
    // Opening, listing the user tables and exporting each one into a discarded stream makes the
    // reader go through the catalog, every definition and every row; only the first failure's
    // message is kept.
    auto db = jet::Database::openMemory(std::move(bytes), name);
    if (!db) {
        return db.error().message();
    }
    auto tables = (*db)->userTableNames();
    if (!tables) {
        return tables.error().message();
    }
    for (const auto& table : *tables) {
        std::ostringstream out;
        if (auto exported = jet::exportCsv(**db, table, out); !exported) {
            return exported.error().message();
        }
    }
    return "";
}

struct Corruption {
    const char* name;
    // Both functions get the intact layout: change finds its offsets there, and expected builds
    // its message from the unchanged bytes.
    std::function<void(Bytes&, const Layout&)> change;
    std::function<std::string(const Layout&)> expected;
};

void runCorruptions(const std::string& file, const std::string& table,
                    const std::vector<Corruption>& corruptions) {
    const Layout intact = locate(file, table);
    // Every expected message assumes that reading reaches the corrupted field, so the test stops
    // if the intact file already fails.
    ASSERT_EQ(firstError(intact.bytes, file), "") << file << " must read cleanly";
    for (const auto& c : corruptions) {
        // Each corruption gets its own copy of the bytes, so no change carries over into the next
        // case.
        Bytes bytes = intact.bytes;
        c.change(bytes, intact);
        EXPECT_EQ(firstError(std::move(bytes), file), c.expected(intact)) << c.name;
    }
}

std::string n(size_t value) { return std::to_string(value); }

TEST(Corruption, Jet4TableStructures) {
    const std::string f = "delTestV2000.mdb: ";
    const std::string t = f + "table 'Table': ";
    const std::vector<Corruption> corruptions = {
        {"catalog page of another type",
         [](Bytes& b, const Layout& l) { b[l.page(2)] = 0x01; },
         [&](const Layout&) {
             return f + "catalog (MSysObjects): page 2 is not a table definition page (type 1)";
         }},
        {"definition chain loops",
         [](Bytes& b, const Layout& l) { put32(b, l.tdef + 4, l.tdefPage); },
         [&](const Layout& l) {
             return t + "table definition chain loops back from page " + n(l.tdefPage) +
                    " to page " + n(l.tdefPage);
         }},
        {"definition chain past the end",
         [](Bytes& b, const Layout& l) { put32(b, l.tdef + 4, 100000); },
         [&](const Layout& l) {
             return t + "page 100000 lies past the end of the file (" + n(l.pageCount) +
                    " pages)";
         }},
        {"column count past the definition",
         [](Bytes& b, const Layout& l) { put16(b, l.tdef + 45, 0x400); },
         [&](const Layout& l) {
             return t + "table definition at page " + n(l.tdefPage) +
                    ": offset 63 + 25600 lies past its end (4096 bytes)";
         }},
        {"column name length past the definition",
         [](Bytes& b, const Layout& l) { put16(b, l.tdef + 63 + 2 * 25, 0xFFFF); },
         [&](const Layout& l) {
             return t + "table definition at page " + n(l.tdefPage) +
                    ": offset 115 + 65535 lies past its end (4096 bytes)";
         }},
        {"two columns with one number",
         [](Bytes& b, const Layout& l) { put16(b, l.tdef + 63 + 25 + 5, 0); },
         [&](const Layout&) { return t + "columns 'a' and 'b' share column number 0"; }},
        {"usage map in a missing row",
         [](Bytes& b, const Layout& l) { put32(b, l.tdef + 55, l.mapPage << 8 | 200); },
         [&](const Layout& l) {
             jet::ByteView page(std::span<const uint8_t>(l.bytes).subspan(l.page(l.mapPage),
                                                                          l.pageSize),
                                "");
             return t + "page " + n(l.mapPage) + " has no row 200 (" + n(page.u16(12)) +
                    " rows)";
         }},
        {"usage map of an unknown kind",
         [](Bytes& b, const Layout& l) { b[l.mapRow] = 7; },
         [&](const Layout& l) {
             return t + "row " + n(l.mapSlot) + " of page " + n(l.mapPage) +
                    ": unknown usage map kind 7";
         }},
        {"usage map marks pages past the end",
         [](Bytes& b, const Layout& l) { put32(b, l.mapRow + 1, 0x00FFFF00); },
         [&](const Layout& l) {
             size_t bit = 0;
             while (((l.bytes[l.mapRow + 5 + bit / 8] >> (bit % 8)) & 1) == 0) {
                 ++bit;
             }
             return t + "usage map marks page " + n(0x00FFFF00 + bit) +
                    " past the end of the file (" + n(l.pageCount) + " pages)";
         }},
        {"data page with too many slots",
         [](Bytes& b, const Layout& l) { put16(b, l.page(l.firstRow.page) + 12, 3000); },
         [&](const Layout& l) {
             return t + "page " + n(l.firstRow.page) + ": 3000 row slots do not fit on the page";
         }},
        {"row slot pointing past its row",
         [](Bytes& b, const Layout& l) { put16(b, l.slotWord, 0x1F00); },
         [&](const Layout& l) {
             size_t rowArea = l.format->dataFirstSlotOffset +
                              2 * get16(l.bytes, l.page(l.firstRow.page) + 12);
             return t + "reading: row " + n(l.firstRow.slot) + " of page " +
                    n(l.firstRow.page) + ": bounds 7936 to " + n(l.rowEnd - l.page(l.firstRow.page)) +
                    " lie outside the page's row area (" + n(rowArea) + " to 4096)";
         }},
        {"row column count too large for its null mask",
         [](Bytes& b, const Layout& l) { put16(b, l.row, 0xFFFF); },
         [&](const Layout& l) {
             return t + "reading: row " + n(l.firstRow.slot) + " of page " + n(l.firstRow.page) +
                    ": a null mask for 65535 columns does not fit in its " + n(l.rowEnd - l.row) +
                    " bytes";
         }},
        {"variable-length offset past the data",
         [](Bytes& b, const Layout& l) { put16(b, jet4Row(l).entry(0), 0x0FFF); },
         [&](const Layout& l) {
             auto r = jet4Row(l);
             size_t dataEnd = r.entry(r.varCount) - l.row;
             return t + "reading: row " + n(l.firstRow.slot) + " of page " + n(l.firstRow.page) +
                    ": variable-length offset 0 (4095) is out of order or past the row's data (" +
                    n(dataEnd) + " bytes)";
         }},
        {"variable-length count too large",
         [](Bytes& b, const Layout& l) { put16(b, jet4Row(l).countAt, 0x7FFF); },
         [&](const Layout& l) {
             return t + "reading: row " + n(l.firstRow.slot) + " of page " + n(l.firstRow.page) +
                    ": its variable-length offset table (65536 bytes) does not fit below offset " +
                    n(jet4Row(l).countAt - l.row);
         }},
    };
    runCorruptions("delTestV2000.mdb", "Table", corruptions);
}

TEST(Corruption, Jet3Row) {
    const std::string t = "testV1997.mdb: table 'Table1': ";
    const std::vector<Corruption> corruptions = {
        {"variable-length count too large",
         [](Bytes& b, const Layout& l) {
             // In Jet 3 the column count is a single byte at the row's start, and the
             // variable-length count is the byte just below the null mask. Setting it to 200 asks
             // for 201 one-byte offsets.
             size_t maskStart = l.rowEnd - (b[l.row] + 7) / 8;
             b[maskStart - 1] = 200;
         },
         [&](const Layout& l) {
             size_t maskStart = l.rowEnd - (l.bytes[l.row] + 7) / 8;
             return t + "reading: row " + n(l.firstRow.slot) + " of page " + n(l.firstRow.page) +
                    ": its variable-length offset table (201 bytes) does not fit below offset " +
                    n(maskStart - 1 - l.row);
         }},
    };
    runCorruptions("testV1997.mdb", "Table1", corruptions);
}

// The OLE value of MSP_PROJECTS (22,970 bytes over several long value pages).
struct LongValue {
    size_t reference;  // file offset of the 12-byte reference in the row
    uint32_t pointer;  // first row of the chain
    size_t chainRow;   // file offset of that row
    size_t chainRowSize;
};

// Entry 21 of the offset table gives the row offset of the 12-byte reference. Its bytes 4 to 7
// hold the first chain row as page << 8 | row, and that row's bounds come from the slot words at
// page + 14.
LongValue oleValue(const Layout& l) {
    auto r = jet4Row(l);
    LongValue v{};
    v.reference = l.row + get16(l.bytes, r.entry(21));  // RESERVED_BINARY_DATA
    v.pointer = get32(l.bytes, v.reference + 4);
    size_t page = l.page(v.pointer >> 8);
    size_t slot = v.pointer & 0xFF;
    size_t start = get16(l.bytes, page + 14 + 2 * slot) & 0x1FFF;
    // Slot 0's row runs to the page's end; any other slot's row ends where the previous slot's row
    // begins.
    size_t end = slot == 0 ? l.pageSize : (get16(l.bytes, page + 14 + 2 * (slot - 1)) & 0x1FFF);
    v.chainRow = page + start;
    v.chainRowSize = end - start;
    return v;
}

TEST(Corruption, Jet4LongValues) {
    const std::string t = "test2V2003.mdb: table 'MSP_PROJECTS': reading: ";
    auto field = [t](const Layout& l) {
        return t + "row " + n(l.firstRow.slot) + " of page " + n(l.firstRow.page) +
               ", column 'RESERVED_BINARY_DATA': ";
    };
    const std::vector<Corruption> corruptions = {
        {"length longer than the file",
         [](Bytes& b, const Layout& l) { put32(b, oleValue(l).reference, 0x3FFFFFFF); },
         [&](const Layout& l) {
             return field(l) + "long value of 1073741823 bytes is longer than the file";
         }},
        {"chain looping back to its first row",
         [](Bytes& b, const Layout& l) {
             auto v = oleValue(l);
             // A chain row begins with a four-byte pointer to the next row; pointing it at the
             // first row closes a loop.
             put32(b, v.chainRow, v.pointer);
         },
         [&](const Layout& l) {
             auto v = oleValue(l);
             return field(l) + "long value chain loops back to row " + n(v.pointer & 0xFF) +
                    " of page " + n(v.pointer >> 8);
         }},
        {"chain ending early",
         [](Bytes& b, const Layout& l) { put32(b, oleValue(l).chainRow, 0); },
         [&](const Layout& l) {
             // A zero pointer ends the chain after the first row, which holds its size minus the
             // 4-byte pointer in data.
             return field(l) + "long value chain ends after " + n(oleValue(l).chainRowSize - 4) +
                    " of 22970 bytes";
         }},
        {"chain starting past the end of the file",
         [](Bytes& b, const Layout& l) { put32(b, oleValue(l).reference + 4, 100000u << 8); },
         [&](const Layout& l) {
             return field(l) + "page 100000 lies past the end of the file (" + n(l.pageCount) +
                    " pages)";
         }},
        {"chain starting on a definition page",
         [](Bytes& b, const Layout& l) { put32(b, oleValue(l).reference + 4, l.tdefPage << 8); },
         [&](const Layout& l) {
             return field(l) + "page " + n(l.tdefPage) + " is not a data page (type 2)";
         }},
        {"inline value longer than its field",
         [](Bytes& b, const Layout& l) { put32(b, oleValue(l).reference, 0x80000000u | 5000); },
         [&](const Layout& l) {
             auto r = jet4Row(l);
             size_t size = get16(l.bytes, r.entry(22)) - get16(l.bytes, r.entry(21));
             return field(l) + "offset 12 + 5000 lies past its end (" + n(size) + " bytes)";
         }},
    };
    runCorruptions("test2V2003.mdb", "MSP_PROJECTS", corruptions);
}

}  // namespace
