/*
 * A stream buffer that produces CSV text one line at a time from an old-database recordset. The
 * first line is a header of the new column names. Each later line holds one record's values in the
 * order given by columns_, and the recordset is moved on after each line. Errors during reading
 * are stored in failure_ and show to the reader only as end of stream.
 */
#include "shiftwell/migration/orders_csv_source.h"

#include <charconv>

#include "jet/csv_export.h"
#include "shiftwell/migration/provider_errors.h"

namespace shiftwell::migration {
namespace {

// %.17g: enough digits for every double to read back exactly.
void appendExact(std::string& out, double value) {
    // With 17 significant digits, every double reads back to the same value.
    char text[64];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17).ptr;
    out.append(text, end);
}

void appendCell(std::string& out, const jet::Value& value) {
    switch (value.kind()) {
        case jet::Value::Kind::Double:
            appendExact(out, value.asDouble());
            break;
        case jet::Value::Kind::Single:
            // A Single is widened first, so 0.1f is written as 0.10000000149011612.
            appendExact(out, static_cast<double>(value.asSingle()));
            break;
        default:
            jet::appendCsvCell(out, value);
    }
}

}  // namespace

OrdersCsvSource::OrdersCsvSource(jet::Recordset& old, const Connection& connection,
                                 const std::array<std::size_t, kOrderColumns.size()>& columns,
                                 OnRecord onRecord)
    : old_(old), connection_(connection), columns_(columns), onRecord_(std::move(onRecord)) {}

OrdersCsvSource::int_type OrdersCsvSource::underflow() {
    // Refills only once every buffered character of the current line has been consumed.
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    try {
        if (!nextLine()) return traits_type::eof();
    } catch (...) {
        failure_ = std::current_exception();
        return traits_type::eof();
    }
    // The get area points into line_, which stays unchanged until the next underflow clears it.
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(*gptr());
}

bool OrdersCsvSource::nextLine() {
    line_.clear();
    if (!headerDone_) {
        headerDone_ = true;
        for (const OrderColumn& column : kOrderColumns) {
            if (!line_.empty()) line_ += ',';
            line_ += column.writeTo;
        }
        line_ += '\n';
        return true;
    }
    // Running past the last record ends the stream.
    if (old_.eof()) return false;
    auto record = old_.currentValuesView();
    if (!record) throw ProviderError(EngineFailure::ReadFailed, connection_.describe(record.error()));
    const std::vector<jet::Value>& values = **record;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (i > 0) line_ += ',';
        appendCell(line_, values[columns_[i]]);
    }
    line_ += '\n';
    ++records_;
    // The callback gets the first mapped column's value after the line is built, but before the
    // move that may throw.
    onRecord_(values[columns_[0]]);
    const jet::Status moved = old_.moveNext();
    if (!moved) throw ProviderError(EngineFailure::ReadFailed, connection_.describe(moved.error()));
    return true;
}

}  // namespace shiftwell::migration
