// The error numbers and descriptions that the Jet OLE DB provider reports
// through ADO, for every way our engine can fail under the migration. This
// is the one place where an engine failure becomes a number:
//
//   failure            number        description (as the provider words it)
//   CannotOpenFile     -2147467259   file missing, locked, not a database
//   NotAValidAccount   -2147217843   a user other than "Admin", or a password
//   TableNotFound      -2147217865   no table or query of that name
//   ColumnNotFound            3265   no field of that name in the record
//   ValueNotAccepted   -2147217887   a value the column's type cannot take
//                                    (the import names the refused record)
//   ReadFailed         -2147467259   a page that cannot be read
//   WriteFailed        -2147467259   the system refused a write
//
// The negative numbers are the provider's HRESULTs (0x80004005, 0x80040E4D,
// 0x80040E37, 0x80040E21) as a signed 32-bit number; 3265 is ADO's own.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace shiftwell::migration {

enum class EngineFailure {
    CannotOpenFile,
    NotAValidAccount,
    TableNotFound,
    ColumnNotFound,
    ValueNotAccepted,
    ReadFailed,
    WriteFailed,
};

struct ProviderCode {
    int number;
    std::string_view description;
};

ProviderCode providerCode(EngineFailure failure);

// An engine failure with its provider number; what() is the engine's own
// message (file, table, column and cause).
class ProviderError : public std::runtime_error {
public:
    ProviderError(EngineFailure failure, const std::string& engineMessage);

    EngineFailure failure() const noexcept { return failure_; }
    int number() const noexcept { return providerCode(failure_).number; }
    std::string_view description() const noexcept { return providerCode(failure_).description; }

private:
    EngineFailure failure_;
};

}  // namespace shiftwell::migration
