// The layout rules from the design places, and again after a resize.
#include <gtest/gtest.h>

#include "shiftwell/window/layout_rules.h"

namespace {

using shiftwell::ApplyLayoutRules;
using shiftwell::Control;
using shiftwell::TwipsRect;

// ControlPlaces is indexed by a Control's enum value.
TwipsRect of(const shiftwell::ControlPlaces& p, Control c) { return p[static_cast<std::size_t>(c)]; }

TEST(LayoutRules, FirstLayoutFromTheDesignPlaces) {
    shiftwell::ControlPlaces p = shiftwell::DesignPlaces();
    // Height comes first, then width. lblStatus sits at 6975 - 255 = 6720, and lblInstructions,
    // 600 high, sits just above it at 6120.
    ApplyLayoutRules(p, 6975, 11496);
    const struct {
        Control control;
        TwipsRect place;
    } expected[] = {
        {Control::lblStatus, {0, 6720, 11496, 255}},
        {Control::lblInstructions, {0, 6120, 11496, 600}},
        // From lstDestination's design height 3885; spans 100 to its right edge 6615.
        {Control::lstAutoPaths, {100, 1880, 6515, 3275}},
        {Control::cmdStartAuto, {2575, 840, 1575, 375}},
        {Control::cmdCancelAuto, {2575, 840, 1575, 375}},
        // Level with Begin Upgrade and Exit, from the left.
        {Control::cmdContinueInstall, {100, 5700, 6515, 375}},
        {Control::lblAutoFind, {100, 1255, 6515, 600}},
        {Control::lblAutoCheckPaths, {100, 5215, 6515, 300}},
        {Control::lstDestination, {2760, 1260, 3855, 4140}},
        {Control::lstProcessing, {6720, 1260, 4695, 4140}},
        {Control::Label3, {120, 5424, 2415, 300}},
        {Control::Label2, {2760, 5424, 3855, 300}},
        {Control::cmdUpdate, {6720, 5700, 3375, 375}},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(of(p, e.control), e.place) << static_cast<int>(e.control);
    }
}

// The first layout gives lstAutoPaths a height of 3885 - 610 = 3275, from top 1880 down to 5155.
TEST(LayoutRules, LaterLayoutsTakeTheAutoListsHeightFromDir1) {
    shiftwell::ControlPlaces p = shiftwell::DesignPlaces();
    ApplyLayoutRules(p, 6975, 11496);
    // In the larger window lblStatus moves to 9000 - 255 = 8745, and lblInstructions keeps its top
    // at 6120 while growing to 2625.
    ApplyLayoutRules(p, 9000, 15000);
    const TwipsRect second = of(p, Control::lstAutoPaths);
    // This time the height is 4140 - 610 = 3530.
    EXPECT_EQ(second.height, 4140 - 610);
    EXPECT_EQ(of(p, Control::lblStatus), (TwipsRect{0, 8745, 15000, 255}));
    EXPECT_EQ(of(p, Control::lblInstructions).height, 8745 - 6120);
    // Shrinking the window afterwards leaves lstAutoPaths exactly as the second layout set it.
    ApplyLayoutRules(p, 5000, 9000);
    EXPECT_EQ(of(p, Control::lstAutoPaths), second);
}

}  // namespace
