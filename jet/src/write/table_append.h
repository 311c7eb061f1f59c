// Appending records to a Jet 4 table: packs each record, puts it on the
// table's page with room or on a new data page, stores long values on
// long-value pages, and keeps the table's usage maps, its row count and
// autonumber, and the file's free-page map in step.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "create/table_definition.h"
#include "jet/recordset.h"
#include "jet/table_definition.h"
#include "jet/value.h"
#include "write/pages.h"
#include "write/row_packer.h"

namespace jet::wr {

// The usage maps of the table's memo and OLE columns, from the end of its
// definition (the list follows the index names).
std::vector<LongValueMaps> readLongValueMaps(PageAccess& pages, const TableDefinition& definition);

// The check before user data is written: not one of the
// engine's own tables (their rows are the catalog). Raises UsageError.
void refuseUnwritableTable(const TableDefinition& definition);

// Whether a data page still has room worth listing in the free-space map.
bool worthListingAsFree(const Page& page, const FormatLayout& layout);

class TableAppender : public LongValueStore {
public:
    TableAppender(PageAccess& pages, const TableDefinition& definition,
                  std::vector<LongValueMaps> longValueMaps);

    // Stores one record (values in column order, already of the columns'
    // kinds; an autonumber column left Null gets the next number, set in
    // values too). Raises UsageError when the record does not fit its
    // columns, or needs a number past the AutoNumber's largest (2147483647).
    RowLocation append(std::span<Value> values);
    RowLocation append(std::vector<Value>&& values) { return append(std::span<Value>(values)); }

    // Writes the row count and autonumber into the table definition and
    // takes the new pages out of the file's free-page map.
    void finish();

    // The page to try first for the next record (the one a previous
    // appender filled last). It is taken only if it still is a data page
    // of the table listed in both its maps, as a page found in the free
    // map would be.
    void preferPage(uint32_t page) { preferred_ = page; }
    // The data page the last record went to (0 before the first).
    uint32_t currentPage() const { return currentPage_; }

    uint32_t appended() const { return appended_; }
    uint32_t autoNumber() const { return autoNumber_; }

    uint32_t storeSingle(const Column& column, std::span<const uint8_t> data) override;
    uint32_t storeChain(const Column& column, std::span<const uint8_t> data) override;

private:
    uint32_t findPageWithRoom();
    // A data page of this table that its usage map lists.
    bool isOwnDataPage(uint32_t page);
    uint32_t newDataPage();
    uint32_t newLongValuePage(const Column& column);
    void setMapBitIfAny(uint32_t mapPointer, uint32_t page, bool on);
    const LongValueMaps* mapsOf(const Column& column) const;
    void assignAutoNumbers(std::span<Value> values);

    PageAccess& pages_;
    const TableDefinition& def_;
    std::vector<LongValueMaps> longValueMaps_;
    uint32_t firstNewPage_;
    uint32_t currentPage_ = 0;  // 0: not chosen yet
    uint32_t preferred_ = 0;
    bool searched_ = false;
    std::map<uint16_t, uint32_t> longValuePages_;  // column number: its page with room
    uint32_t appended_ = 0;
    uint32_t autoNumber_ = 0;
    RowPacker packer_;
};

}  // namespace jet::wr
