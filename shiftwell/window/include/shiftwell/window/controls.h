// The controls of Shiftwell's main window by name, and the two properties the
// window's routines switch: shown and enabled.
#pragma once

#include <cstddef>

namespace shiftwell {

enum class Control : std::size_t {
    optManual,
    optAuto,
    Drive1,
    Dir1,
    Label1,
    Label2,
    Label3,
    Label4,
    lstDestination,
    lstProcessing,
    lstAutoPaths,
    cmdStartAuto,
    cmdCancelAuto,
    cmdContinueInstall,
    cmdUpdate,
    cmdExit,
    lblAutoFind,
    lblAutoCheckPaths,
    lblCurrentlySelected,
    lblInstructions,
    lblStatus,
    kCount
};

inline constexpr std::size_t kControlCount = static_cast<std::size_t>(Control::kCount);

struct ControlState {
    bool visible = true;
    bool enabled = true;
    bool operator==(const ControlState&) const = default;
};

// Looks of lblAutoFind: its design colour, searching (light red), done (light green).
enum class AutoFindLook { Design, Searching, Done };

// A colour as the windows name it, RGB (r, g, b).
struct Rgb {
    int r, g, b;
};
inline constexpr Rgb kLightRed{255, 128, 128};
inline constexpr Rgb kLightGreen{128, 255, 128};
inline constexpr Rgb kLightYellow{255, 255, 192};
inline constexpr Rgb kWhite{255, 255, 255};

}  // namespace shiftwell
