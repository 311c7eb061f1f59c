// Rows for the writing tests, in the canonical CSV form, over a table with
// a column of every type the engine writes. The values cover Null, texts
// with quotes, escapes and characters beyond Latin-1, memos that stay in
// the row, fill one long-value row or run over several pages, OLE values of
// every size, and numbers at their edges.
#pragma once

#include <cstdio>
#include <random>
#include <string>

namespace jet_write_test {

inline const char* kOrdersSchema = R"({"tables": [
  {"name": "Orders", "columns": [
    {"name": "CreationDate", "type": "datetime"}, {"name": "Symbol", "type": "text", "size": 20},
    {"name": "Note", "type": "memo"}, {"name": "Qty", "type": "long"},
    {"name": "price", "type": "double"}, {"name": "IsActivePosition", "type": "boolean"},
    {"name": "Small", "type": "integer"}, {"name": "Tiny", "type": "byte"},
    {"name": "Amount", "type": "money"}, {"name": "Ratio", "type": "single"},
    {"name": "Raw", "type": "binary", "size": 16}, {"name": "Picture", "type": "ole"},
    {"name": "Plain", "type": "text"}]}]})";

inline const char* kOrdersHeader =
    "CreationDate,Symbol,Note,Qty,price,IsActivePosition,Small,Tiny,Amount,Ratio,Raw,Picture,Plain\n";

inline std::string csvQuote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"': out += "\"\""; break;
            case '\\': out += "\\\\"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

inline std::string hexBytes(std::mt19937& rng, size_t count) {
    static const char* digits = "0123456789ABCDEF";
    std::string out = "\"";
    for (size_t i = 0; i < count; ++i) {
        unsigned b = 1 + rng() % 255;  // no zero bytes: mdbtools cuts binary values at one
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out + "\"";
}

inline std::string printed(const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// Row i of the test data (without its line end).
inline std::string ordersRow(int i, std::mt19937& rng) {
    std::string cells[13];
    if (i % 11 != 0) {
        char date[32];
        std::snprintf(date, sizeof date, "\"%04d-%02d-%02d %02d:%02d:%02d\"", 1950 + i % 80, 1 + i % 12,
                      1 + i % 28, i % 24, (i * 7) % 60, (i * 13) % 60);
        cells[0] = date;
    }
    static const char* symbols[] = {"ES", "Quote \"q\"", "back\\slash", "tab\there", "Ünïcødé", "日本語", "line\nbreak"};
    cells[1] = csvQuote(symbols[i % 7]);
    switch (i % 6) {
        case 0: break;  // Null memo
        case 1: cells[2] = csvQuote("short memo " + std::to_string(i)); break;
        case 2: cells[2] = csvQuote(std::string(1500, static_cast<char>('a' + i % 26))); break;
        case 3: cells[2] = csvQuote(std::string(9000 + i % 100, 'z') + " end"); break;
        case 4: {
            std::string wide;
            for (int k = 0; k < 700; ++k) wide += "Ωμέγα ✓ ";
            cells[2] = csvQuote(wide);
            break;
        }
        default: cells[2] = csvQuote("tabs\tand\r\nlines"); break;
    }
    cells[3] = std::to_string(i % 3 == 0 ? -2147483647 + i : i * 1000);
    cells[4] = printed("%.16g", std::uniform_real_distribution<double>(-1e9, 1e9)(rng) / 7.0);
    cells[5] = std::to_string(i % 2);
    cells[6] = std::to_string(i % 5 == 0 ? -32768 : i % 32768);
    cells[7] = std::to_string(i % 256);
    if (i % 4 != 0) {
        long long units = static_cast<long long>(rng() % 100000000000ULL) * (i % 2 ? 1 : -1);
        char money[48];
        std::snprintf(money, sizeof money, "%s%lld.%04lld", units < 0 ? "-" : "", std::llabs(units) / 10000,
                      std::llabs(units) % 10000);
        cells[8] = money;
    }
    cells[9] = printed("%.8g", static_cast<double>(std::uniform_real_distribution<float>(-1e6f, 1e6f)(rng)));
    if (i % 3 != 0) cells[10] = hexBytes(rng, 1 + i % 16);
    switch (i % 5) {
        case 1: cells[11] = hexBytes(rng, 3); break;
        case 2: cells[11] = hexBytes(rng, 5000); break;
        case 3: cells[11] = hexBytes(rng, 20000); break;
        default: break;
    }
    cells[12] = csvQuote("plain " + std::to_string(i));
    std::string row;
    for (int k = 0; k < 13; ++k) row += (k ? "," : "") + cells[k];
    return row;
}

// Header and rows [first, first + count) in the canonical CSV form.
inline std::string ordersCsv(int first, int count, unsigned seed = 7) {
    std::mt19937 rng(seed);
    std::string out = kOrdersHeader;
    for (int i = first; i < first + count; ++i) out += ordersRow(i, rng) + "\n";
    return out;
}

// The lines after the header.
inline std::string withoutHeader(const std::string& csv) { return csv.substr(csv.find('\n') + 1); }

}  // namespace jet_write_test
