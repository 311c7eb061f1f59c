// Places of the main window's controls in twips, their design places, and
// the layout rules applied on every resize that is not a minimise.
#pragma once

#include <array>

#include "shiftwell/window/controls.h"

namespace shiftwell {

struct TwipsRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TwipsRect&) const = default;
};

using ControlPlaces = std::array<TwipsRect, kControlCount>;

// The main window's design size (outer) and every control's design place.
inline constexpr int kMainDesignWidth = 11496;
inline constexpr int kMainDesignHeight = 7464;
ControlPlaces DesignPlaces();

// The layout rules, in their order, each reading the places as they stand.
void ApplyLayoutRules(ControlPlaces& places, int innerHeight, int outerWidth);

}  // namespace shiftwell
