// File attributes as the Windows run time numbers them.
#pragma once

namespace platform {

namespace attr {
inline constexpr int kNormal = 0;
inline constexpr int kReadOnly = 1;
inline constexpr int kHidden = 2;
inline constexpr int kSystem = 4;
inline constexpr int kVolume = 8;
inline constexpr int kDirectory = 16;
inline constexpr int kArchive = 32;
// A symbolic link (Windows shows links and junctions with this bit). Folder
// walkers do not enter a folder that carries it, so a link loop can never
// make a walk endless or copy a tree twice.
inline constexpr int kReparsePoint = 1024;
}  // namespace attr

}  // namespace platform
