// The old orders table as a stream in the engine's canonical CSV form, for
// the engine's import into the new table: a header of the sixteen columns
// under their new names, then one line per old record, made when the import
// asks for it. Each record handed on adds its "Transferring orders for
// date: " line and lets the window process its events (the onRecord hook).
//
// Numbers are written with 17 significant digits, so every double (and the
// double value of every single) reads back exactly; dates to the second.
//
// A failure while reading the old table ends the stream; the caller takes
// it from failure() after the import.
#pragma once

#include <array>
#include <exception>
#include <functional>
#include <streambuf>
#include <string>

#include "jet/recordset.h"
#include "shiftwell/migration/connection.h"
#include "shiftwell/migration/order_columns.h"

namespace shiftwell::migration {

class OrdersCsvSource : public std::streambuf {
public:
    using OnRecord = std::function<void(const jet::Value& creationDate)>;

    // old: positioned on its first record (or at EOF); columns: where each
    // order column lies in its records.
    OrdersCsvSource(jet::Recordset& old, const Connection& connection,
                    const std::array<std::size_t, kOrderColumns.size()>& columns, OnRecord onRecord);

    // Records handed on so far.
    long records() const { return records_; }
    std::exception_ptr failure() const { return failure_; }

protected:
    int_type underflow() override;

private:
    bool nextLine();

    jet::Recordset& old_;
    const Connection& connection_;
    std::array<std::size_t, kOrderColumns.size()> columns_;
    OnRecord onRecord_;
    std::string line_;
    bool headerDone_ = false;
    long records_ = 0;
    std::exception_ptr failure_;
};

}  // namespace shiftwell::migration
