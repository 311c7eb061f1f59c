// The tables of a Quorvanta database in its old and in its new layout.
//
// Both have an "Orders" table with the sixteen order columns, in types that
// differ where the layouts moved on (the old SystemNumber is a 16-bit
// integer, PositionSize a long, price currency, risk a single, TypeID a
// byte; the new ones are long, double, double, double, long), and columns
// and tables of their own:
//   old: Orders + EntryRule, Commission; table Accounts
//   new: Orders + ID (an AutoNumber, its primary key), Exchange,
//        ModifiedDate, and an ordinary index on OrderID; table Portfolios
#pragma once

#include "jet/create_schema.h"

namespace layouts {

jet::DatabaseSchema oldLayoutSchema();
jet::DatabaseSchema newLayoutSchema();

}  // namespace layouts
