// The layout of a file's data and definition pages as Access writes them,
// read from the Access-made samples (every one of their pages holds it):
//   - a data page's free space field is the room between the end of its
//     slot table and the lowest row;
//   - a Jet 4 table's definition on one page gives as the page's free space the
//     page less the definition's length and the eight bytes before it
//     (the samples' longer definitions follow no one rule there).
// Each finding names the page and what is wrong; none for a sound file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <set>
#include <vector>

#include "jet/catalog.h"
#include "jet/database.h"
#include "jet/format.h"

namespace jet_write_test {

// file: the bytes of the database db has open.
inline std::vector<std::string> pageLayoutFindings(const std::string& file, jet::Database& db) {
    const jet::FormatLayout& layout = db.layout();
    const bool jet4 = db.version() == jet::JetVersion::Jet4;
    std::vector<std::string> findings;
    // The first definition page of every table the catalog lists (a file
    // keeps the pages of tables it dropped).
    std::set<uint32_t> definitions;
    auto catalog = db.catalog();
    if (!catalog.ok()) return {catalog.error().message()};
    for (const auto& entry : *catalog) {
        if (entry.type == jet::object_type::kTable) definitions.insert(entry.definitionPage());
    }
    const size_t pageSize = layout.pageSize;
    const size_t pages = file.size() / pageSize;
    auto u8 = [&](size_t page, size_t at) { return static_cast<uint8_t>(file[page * pageSize + at]); };
    auto u16 = [&](size_t page, size_t at) { return static_cast<uint16_t>(u8(page, at) | u8(page, at + 1) << 8); };
    auto u32 = [&](size_t page, size_t at) {
        return static_cast<uint32_t>(u16(page, at) | static_cast<uint32_t>(u16(page, at + 2)) << 16);
    };
    auto add = [&](size_t page, const std::string& what) {
        findings.push_back("page " + std::to_string(page) + ": " + what);
    };
    // Pages a definition goes on to: their bytes after the header are the
    // definition's, with no length of their own.
    std::vector<bool> continuation(pages, false);
    for (size_t page = 1; page < pages; ++page) {
        if (u8(page, 0) != jet::page_type::kTableDefinition) continue;
        const uint32_t next = u32(page, layout.tdefNextPageOffset);
        if (next < pages) continuation[next] = true;
    }
    for (size_t page = 1; page < pages; ++page) {
        if (u8(page, 0) == jet::page_type::kData) {
            const size_t rows = u16(page, layout.dataRowCountOffset);
            const size_t tableEnd = layout.dataFirstSlotOffset + 2 * rows;
            size_t lowest = pageSize;
            for (size_t row = 0; row < rows && tableEnd <= pageSize; ++row) {
                lowest = std::min<size_t>(lowest, u16(page, layout.dataFirstSlotOffset + 2 * row) &
                                                      jet::row_slot::kOffsetMask);
            }
            const size_t free = u16(page, layout.dataFreeSpaceOffset);
            if (tableEnd > lowest || free != lowest - tableEnd) {
                add(page, "free space " + std::to_string(free) + " on a data page whose rows leave " +
                              (tableEnd > lowest ? std::string("none") : std::to_string(lowest - tableEnd)));
            }
        }
        if (jet4 && definitions.count(static_cast<uint32_t>(page)) != 0 && !continuation[page]) {
            const uint32_t next = u32(page, layout.tdefNextPageOffset);
            const size_t free = u16(page, 2);
            const size_t length = u32(page, layout.tdefLengthOffset);
            const size_t wanted = pageSize - 8 - std::min(length, pageSize - 8);
            if (next == 0 && free != wanted) {
                add(page, "free space " + std::to_string(free) + " on a definition page, not " + std::to_string(wanted));
            }
        }
    }
    return findings;
}

}  // namespace jet_write_test
