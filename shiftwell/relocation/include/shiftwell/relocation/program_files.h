// Which files are program files and which one is the upgrade log; the copy
// walkers and the tree removal use the same tests.
#pragma once

#include <string_view>

namespace shiftwell {

inline constexpr char kUpgradeLogName[] = "QuorvantaUpgrade.Log";

// "im32.dll", "quorvanta.exe", "vbis5032.dll" or any name containing ".exe",
// compared in lower case (so Setup.EXE and old.exe.bak are program files).
bool isProgramFile(std::string_view name);
// The upgrade log "QuorvantaUpgrade.Log", in any letter case.
bool isUpgradeLog(std::string_view name);

}  // namespace shiftwell
