// Space before anything moves: the bytes a run will write on each file
// system it writes to, beside the space free there, counted as the disk
// will take them.
//
// Counted, in whole allocation units of each file system (a file of one
// byte takes a whole unit), each new folder one unit:
// - every file the relocation and the shared data phase place: a second
//   name of itself (a hard link) where the file lies on the target's file
//   system and that file system makes links, else a copy of its size; a
//   market index placed as a second name gets a content of its own when it
//   is rewritten;
// - the seed data copied from Shiftwell's folder;
// - the migration's peak in each data folder: the template, and its working
//   copy with the orders it takes in (estimated from the old database);
// - what the deployment delivers (Deliveries): the program files, the
//   sample rules, the help file in each data folder and, while it is
//   extracted, beside Shiftwell;
// - the upgrade logs, with an allowance for their lines.
// Nothing the run frees (a removal, a replaced file) is taken off: the
// figure is the most the run can need.
//
// The dry run's plan shows these figures; a real run whose writes cannot fit
// stops before it changes anything.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace shiftwell {

class FrmMain;
class RunContext;

// Bytes free for the user in the file system that holds a host folder;
// nothing when it cannot be told.
using FreeSpaceSource = std::function<std::optional<std::uint64_t>(const std::filesystem::path& hostFolder)>;
std::optional<std::uint64_t> FreeSpaceOnHost(const std::filesystem::path& hostFolder);

// How the file system that holds a host folder stores what the run writes.
struct StorageRules {
    std::uint64_t allocationUnit = 4096;  // a file takes a whole number of these
    bool hardLinks = false;               // it gives a file a second name
};
using StorageSource = std::function<StorageRules(const std::filesystem::path& hostFolder)>;
// The host's answers; where it cannot tell, 4096-byte units and no links
// (each relocated file counted as a copy).
StorageRules StorageOnHost(const std::filesystem::path& hostFolder);

// What the bytes to write on a drive are for.
enum class SpaceUse : std::size_t {
    Copies,        // the relocation's and the shared data's files
    SeedData,      // Shiftwell's Selects-CSI, Rates, Data and Data\ClcData files
    Folders,       // new folders
    Database,      // the template and the migration's working copy
    ProgramFiles,  // the new Quorvanta.Exe and Dirscout.Exe
    SampleRules,
    HelpFile,
    Logs,
};
inline constexpr std::size_t kSpaceUses = 8;
// "copies", "seed data", "new folders", ...
const char* SpaceUseName(SpaceUse use);

struct DriveSpace {
    std::string drive;  // "C:", the drive the run writes to on that file system
    std::uint64_t bytesToWrite = 0;
    std::optional<std::uint64_t> bytesFree;
    std::array<std::uint64_t, kSpaceUses> byUse{};  // adds up to bytesToWrite
    bool fits() const { return !bytesFree || bytesToWrite <= *bytesFree; }
    std::uint64_t of(SpaceUse use) const { return byUse[static_cast<std::size_t>(use)]; }
};

// The bytes the migration's working copy grows by as it takes in the orders,
// estimated from the old database's length: twice that length (an old
// format keeps text in one byte a character, the new one in two, and the
// new orders table has indexes of its own) in whole 4096-byte pages, and one
// page more.
std::uint64_t OrdersGrowthEstimate(std::uint64_t oldDatabaseBytes);

// The allowance for the lines of one upgrade log beyond its "Copying: "
// lines, which are counted one by one: in the main log for each
// installation and for the shared data, in an installation's log once.
inline constexpr std::uint64_t kLogAllowance = 16 * 1024;

// After the path phase: one entry per file system the run writes to, in the
// order first written. Reads folder listings, sizes and the plugged-in
// deployment's Deliveries only. `newProgramFileBytes`: the new program
// file's length where Shiftwell's folder does not hold it yet (a dry run);
// without it a dry run counts nothing for that file, as the Quorvanta.Exe
// beside Shiftwell may be a stale one.
std::vector<DriveSpace> PlanSpace(FrmMain& main, std::optional<std::uint64_t> newProgramFileBytes = std::nullopt);

// Reports each drive whose writes do not fit, as a real run stops on it:
// NoSpaceText in the processing list, the status line and the log, and in a
// message box. True when every drive fits.
bool ReportWhatDoesNotFit(RunContext& context, const std::vector<DriveSpace>& space);

// "Space on drive C: 1,234 bytes to write, 5,678 bytes free" (or "free space
// unknown").
std::string SpaceLine(const DriveSpace& space);
// "copies 8,192, database 106,496, ..." (the uses with bytes to write).
std::string SpaceUsesText(const DriveSpace& space);
// "Not enough space on drive E: ..." for a drive whose writes do not fit.
std::string NoSpaceText(const DriveSpace& space);
// 1234567 -> "1,234,567".
std::string GroupedBytes(std::uint64_t bytes);

}  // namespace shiftwell
