// Space before anything moves: the bytes a run will write on each
// destination drive, beside the space free there. A file the relocation
// places on its own file system becomes a second name of itself (a hard
// link) and writes nothing; a copy across file systems writes its size, and
// so does every file the run copies from Shiftwell's folder (the shared data
// files, the template, the new program files).
//
// The dry run's plan shows these figures; a real run whose copies cannot fit
// stops before it changes anything.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace shiftwell {

class FrmMain;

// Bytes free for the user in the file system that holds a host folder;
// nothing when it cannot be told.
using FreeSpaceSource = std::function<std::optional<std::uint64_t>(const std::filesystem::path& hostFolder)>;
std::optional<std::uint64_t> FreeSpaceOnHost(const std::filesystem::path& hostFolder);

struct DriveSpace {
    std::string drive;  // "C:", the drive the run writes to on that file system
    std::uint64_t bytesToWrite = 0;
    std::optional<std::uint64_t> bytesFree;
    bool fits() const { return !bytesFree || bytesToWrite <= *bytesFree; }
};

// After the path phase: one entry per file system the run writes to, in the
// order first written. Reads folder listings and sizes only.
std::vector<DriveSpace> PlanSpace(FrmMain& main, const FreeSpaceSource& freeSpace);

// "Space on drive C: 1,234 bytes to write, 5,678 bytes free" (or "free space
// unknown").
std::string SpaceLine(const DriveSpace& space);
// "Not enough space on drive E: ..." for a drive whose writes do not fit.
std::string NoSpaceText(const DriveSpace& space);
// 1234567 -> "1,234,567".
std::string GroupedBytes(std::uint64_t bytes);

}  // namespace shiftwell
