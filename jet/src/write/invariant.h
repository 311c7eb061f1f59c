// The writer's checks of its own invariants: what its code guarantees
// whatever the file holds (damage in the file is a FormatError, raised
// before). They are compiled where bugs are hunted, the sanitizer and
// fuzzing builds (JET_CHECK_INVARIANTS, set by CMake), and left out of
// the release build: a check is written
//
//     if constexpr (kCheckInvariants) {
//         if (!condition) invariantBroken("IndexEntries::erase", "...");
//     }
//
// so that the release build still compiles it but neither evaluates the
// condition nor builds the message.
#pragma once

#include <string_view>

namespace jet::wr {

#ifdef JET_CHECK_INVARIANTS
inline constexpr bool kCheckInvariants = true;
#else
inline constexpr bool kCheckInvariants = false;
#endif

// A bug of this engine: writes "<routine>: invariant broken: <invariant>"
// to the standard error and stops the process, before anything wrong
// reaches the file.
[[noreturn]] void invariantBroken(std::string_view routine, std::string_view invariant);

}  // namespace jet::wr
