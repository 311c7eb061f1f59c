// A field value: Null or one of the Jet column types. Texts are UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace jet {

// Currency: a count of ten-thousandths.
struct Currency {
    int64_t units = 0;
    friend bool operator==(const Currency&, const Currency&) = default;
};

// Date/Time: days since 1899-12-30 00:00, the fraction being the time of day.
struct DateTime {
    double days = 0;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// GUID in its stored byte order (Data1-3 little-endian, Data4 as bytes).
struct Guid {
    std::array<uint8_t, 16> bytes{};
    friend bool operator==(const Guid&, const Guid&) = default;
};

// Numeric (decimal): sign, a 128-bit magnitude and the column's scale.
struct Decimal {
    bool negative = false;
    uint64_t high = 0;  // upper 64 bits of the magnitude
    uint64_t low = 0;   // lower 64 bits
    uint8_t precision = 18;
    uint8_t scale = 0;
    friend bool operator==(const Decimal&, const Decimal&) = default;
};

using Bytes = std::vector<uint8_t>;

class Value {
public:
    enum class Kind {
        Null,
        Boolean,
        Byte,
        Integer,
        Long,
        Currency,
        Single,
        Double,
        DateTime,
        Text,  // text and memo
        Binary,  // binary and OLE
        Guid,
        Decimal,
    };

    Value() = default;  // Null
    static Value null() { return Value(); }
    static Value boolean(bool v) { return Value(Storage(std::in_place_index<1>, v)); }
    static Value byte(uint8_t v) { return Value(Storage(std::in_place_index<2>, v)); }
    static Value integer(int16_t v) { return Value(Storage(std::in_place_index<3>, v)); }
    static Value longInteger(int32_t v) { return Value(Storage(std::in_place_index<4>, v)); }
    static Value currency(Currency v) { return Value(Storage(std::in_place_index<5>, v)); }
    static Value single(float v) { return Value(Storage(std::in_place_index<6>, v)); }
    static Value real(double v) { return Value(Storage(std::in_place_index<7>, v)); }
    static Value dateTime(DateTime v) { return Value(Storage(std::in_place_index<8>, v)); }
    static Value text(std::string utf8) {
        return Value(Storage(std::in_place_index<9>, std::move(utf8)));
    }
    static Value binary(Bytes v) { return Value(Storage(std::in_place_index<10>, std::move(v))); }
    static Value guid(Guid v) { return Value(Storage(std::in_place_index<11>, v)); }
    static Value decimal(Decimal v) { return Value(Storage(std::in_place_index<12>, v)); }

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    bool isNull() const { return storage_.index() == 0; }

    // Each accessor requires the matching kind.
    bool asBoolean() const { return std::get<1>(storage_); }
    uint8_t asByte() const { return std::get<2>(storage_); }
    int16_t asInteger() const { return std::get<3>(storage_); }
    int32_t asLong() const { return std::get<4>(storage_); }
    Currency asCurrency() const { return std::get<5>(storage_); }
    float asSingle() const { return std::get<6>(storage_); }
    double asDouble() const { return std::get<7>(storage_); }
    DateTime asDateTime() const { return std::get<8>(storage_); }
    const std::string& asText() const { return std::get<9>(storage_); }
    const Bytes& asBinary() const { return std::get<10>(storage_); }
    const Guid& asGuid() const { return std::get<11>(storage_); }
    const Decimal& asDecimal() const { return std::get<12>(storage_); }

    // Makes the value an empty text and returns the text for filling; a
    // text it already held keeps its storage (for decoding row after row).
    std::string& resetText() {
        if (storage_.index() != 9) {
            storage_.emplace<9>();
        }
        std::string& text = std::get<9>(storage_);
        text.clear();
        return text;
    }

    friend bool operator==(const Value&, const Value&) = default;

private:
    using Storage = std::variant<std::monostate, bool, uint8_t, int16_t, int32_t, Currency, float,
                                 double, DateTime, std::string, Bytes, Guid, Decimal>;
    explicit Value(Storage storage) : storage_(std::move(storage)) {}
    Storage storage_;
};

// "Null", "Boolean", ... for messages.
const char* kindName(Value::Kind kind);

// Plain texts of the value types: the digits of a decimal with its scale
// ("-12.50"), the GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", the date
// and time as "YYYY-MM-DD HH:MM:SS" rounded to the second.
std::string decimalText(const Decimal& value);
std::string guidText(const Guid& value);
std::string dateTimeText(DateTime value);
void appendDateTimeText(std::string& out, DateTime value);

}  // namespace jet
