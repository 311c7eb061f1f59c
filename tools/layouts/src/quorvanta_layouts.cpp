/*
 * Builds the descriptions of the two database layouts as plain values, which callers such as
 * mktemplate pass to jet::createDatabase. Each function lists its tables column by column through
 * a small helper and returns a new DatabaseSchema each time it is called. They share no state, so
 * they may be called in any order and any number of times. The sixteen order columns keep the same
 * names and order in both layouts and differ only in type, so code that reads one layout and
 * writes the other can match them by name.
 */
#include "layouts/quorvanta_layouts.h"

namespace layouts {
namespace {

using jet::ColumnSchema;
using jet::ColumnType;

// The size is given only for Text columns here (20, 40 or 50); every other column uses the default
// of 0.
ColumnSchema column(const char* name, ColumnType type, uint16_t size = 0) {
    return ColumnSchema{name, type, size};
}

}  // namespace

jet::DatabaseSchema oldLayoutSchema() {
    // The sixteen shared order columns come first, in the same order as in the new layout after
    // its ID, and are followed by the two columns that only the old layout has.
    jet::TableSchema orders{"Orders",
                            {
                                column("CreationDate", ColumnType::DateTime),
                                column("Symbol", ColumnType::Text, 20),
                                column("Contract", ColumnType::Text, 40),
                                column("SystemNumber", ColumnType::Integer),
                                column("PositionSize", ColumnType::Long),
                                column("price", ColumnType::Currency),
                                column("LatestClose", ColumnType::Double),
                                column("risk", ColumnType::Single),
                                column("QuorID", ColumnType::Long),
                                column("AccountID", ColumnType::Long),
                                column("ParentAccountID", ColumnType::Long),
                                column("ActionID", ColumnType::Integer),
                                column("PurposeID", ColumnType::Integer),
                                column("TypeID", ColumnType::Byte),
                                column("OrderID", ColumnType::Long),
                                column("IsActivePosition", ColumnType::Boolean),
                                column("EntryRule", ColumnType::Text, 50),
                                column("Commission", ColumnType::Currency),
                            }};
    // Accounts exists only in the old layout; the new layout has Portfolios in its place.
    jet::TableSchema accounts{"Accounts",
                              {
                                  column("AccountID", ColumnType::Long),
                                  column("AccountName", ColumnType::Text, 50),
                              }};
    // The old layout has two tables, Orders and then Accounts, and defines no index on either.
    return jet::DatabaseSchema{{orders, accounts}};
}

jet::DatabaseSchema newLayoutSchema() {
    // The orders are keyed as Access keys a new table: by an AutoNumber ID
    // that every added record gets. The old layout has no key, so OrderID
    // may be given twice or not at all; it gets an ordinary index.
    jet::ColumnSchema id = column("ID", ColumnType::Long);
    // The flag must be set before the braced list below copies id into the table, because a later
    // change to id would not reach the copy.
    id.autoNumber = true;
    // ID comes first, then the shared columns in their new types, then Exchange and ModifiedDate
    // in place of the old EntryRule and Commission.
    jet::TableSchema orders{"Orders",
                            {
                                id,
                                column("CreationDate", ColumnType::DateTime),
                                column("Symbol", ColumnType::Text, 20),
                                column("Contract", ColumnType::Text, 40),
                                column("SystemNumber", ColumnType::Long),
                                column("PositionSize", ColumnType::Double),
                                column("price", ColumnType::Double),
                                column("LatestClose", ColumnType::Double),
                                column("risk", ColumnType::Double),
                                column("QuorID", ColumnType::Long),
                                column("AccountID", ColumnType::Long),
                                column("ParentAccountID", ColumnType::Long),
                                column("ActionID", ColumnType::Long),
                                column("PurposeID", ColumnType::Long),
                                column("TypeID", ColumnType::Long),
                                column("OrderID", ColumnType::Long),
                                column("IsActivePosition", ColumnType::Boolean),
                                column("Exchange", ColumnType::Text, 20),
                                column("ModifiedDate", ColumnType::DateTime),
                            }};
    // PrimaryKey, over ID, has both flags set. The OrderID index has neither flag, so it stays the
    // ordinary index that allows the repeated or missing OrderIDs described above.
    orders.indexes.push_back({"PrimaryKey", {"ID"}, true, true});
    orders.indexes.push_back({"OrderID", {"OrderID"}, false, false});
    // Notes is the only Memo column in either layout.
    jet::TableSchema portfolios{"Portfolios",
                                {
                                    column("PortfolioID", ColumnType::Long),
                                    column("PortfolioName", ColumnType::Text, 50),
                                    column("Notes", ColumnType::Memo),
                                }};
    // The new layout has two tables, Orders and then Portfolios, with the two indexes added to
    // Orders above.
    return jet::DatabaseSchema{{orders, portfolios}};
}

}  // namespace layouts
