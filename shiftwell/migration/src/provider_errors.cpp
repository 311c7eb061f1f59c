/*
 * Maps each engine failure kind to the provider's error number and message. Several kinds share
 * one number and differ only in text. ProviderError carries the engine's own message together with
 * the failure kind.
 */
#include "shiftwell/migration/provider_errors.h"

namespace shiftwell::migration {

ProviderCode providerCode(EngineFailure failure) {
    switch (failure) {
        case EngineFailure::CannotOpenFile:
            // Open, read and write failures, and the fallback, all use this same number.
            return {-2147467259, "The database engine cannot open the file."};
        case EngineFailure::NotAValidAccount:
            return {-2147217843, "Not a valid account name or password."};
        case EngineFailure::TableNotFound:
            return {-2147217865, "The database engine cannot find the input table or query."};
        case EngineFailure::ColumnNotFound:
            // The only positive number in the table.
            return {3265,
                    "Item cannot be found in the collection corresponding to the requested name "
                    "or ordinal."};
        case EngineFailure::ValueNotAccepted:
            return {-2147217887, "Multiple-step operation generated errors. Check each status value."};
        case EngineFailure::ReadFailed:
            return {-2147467259, "The database engine could not read the file."};
        case EngineFailure::WriteFailed:
            return {-2147467259, "The database engine could not write the file."};
    }
    // A value outside the enumerators gets the generic number and "Unspecified error".
    return {-2147467259, "Unspecified error"};
}

// what() returns the engine's message, not the table text. The failure kind is kept separately.
ProviderError::ProviderError(EngineFailure failure, const std::string& engineMessage)
    : std::runtime_error(engineMessage), failure_(failure) {}

}  // namespace shiftwell::migration
