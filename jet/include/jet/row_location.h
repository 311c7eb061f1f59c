// Where a row's data lives: a data page and a slot on it.
#pragma once

#include <compare>
#include <cstdint>

namespace jet {

struct RowLocation {
    uint32_t page = 0;
    uint16_t slot = 0;
    friend bool operator==(const RowLocation&, const RowLocation&) = default;
    friend auto operator<=>(const RowLocation&, const RowLocation&) = default;
};

}  // namespace jet
