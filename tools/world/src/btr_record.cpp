#include "world/btr_record.h"

#include <cstdint>

#include "common/btr_record_layout.h"

namespace world {

namespace {
namespace btr = common::btr;

void putText(std::string& rec, std::size_t offset, std::size_t size, std::string_view text) {
    for (std::size_t i = 0; i < size; ++i) rec[offset + i] = i < text.size() ? text[i] : ' ';
}
void putInt16(std::string& rec, std::size_t offset, int value) {
    rec[offset] = static_cast<char>(value & 0xFF);
    rec[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}
}  // namespace

std::string makeBtrRecord(std::string_view folderPath, int serial) {
    std::string rec(btr::kRecordLength, '\0');
    putText(rec, 0, 1, "S");
    putInt16(rec, 1, serial);
    putInt16(rec, 3, 7);
    putText(rec, 5, 24, "Symbol" + std::to_string(serial));
    putInt16(rec, 29, 1999);
    putText(rec, btr::kPathOffset, btr::kPathLength, folderPath);
    putText(rec, 286, 1, "D");
    putInt16(rec, 287, -2);
    for (std::size_t i = 289; i < 305; ++i) rec[i] = static_cast<char>(0xA0 + (i - 289) + serial);
    putInt16(rec, 305, 100);
    putInt16(rec, 307, 200);
    putText(rec, 309, 10, "2008-03-14");
    putInt16(rec, 319, 42);
    for (int k = 0; k < 8; ++k) putInt16(rec, 321 + 2 * static_cast<std::size_t>(k), k * 1000 + serial);
    putText(rec, 337, 4, "CSI ");
    return rec;
}

std::string btrRecordPath(std::string_view record) {
    std::string_view path = record.substr(btr::kPathOffset, btr::kPathLength);
    while (!path.empty() && (path.back() == btr::kPathPadding || path.back() == btr::kPathEnd)) path.remove_suffix(1);
    return std::string(path);
}

}  // namespace world
