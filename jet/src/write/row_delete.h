// Deleting a row of a Jet 4 table as Access does: the slot gets both flag
// bits (0xC000), the row's bytes leave the page (its free space grows), the
// page joins the table's free-space map and the table's row count drops.
// A row that was moved to another page loses its pointer slot as well.
#pragma once

#include "jet/recordset.h"
#include "jet/table_definition.h"
#include "write/pages.h"

namespace jet::wr {

// Raises UsageError naming the table when the table cannot be written (a
// system table), FormatError when the location holds no live row of the
// table or a page on the way is damaged. The caller's transaction is then
// left to roll back. The table's index entries are the caller's to remove
// (write/index_update.h), at the row's indexedLocation.
void deleteRowAt(PageAccess& pages, const TableDefinition& definition, RowLocation location);

// Where the table's index entries name the row whose bytes are at location:
// the slot that points at them when Access moved the row to another page
// (the entries keep the row's first place), the location itself otherwise.
RowLocation indexedLocation(PageAccess& pages, const TableDefinition& definition, RowLocation location);

}  // namespace jet::wr
