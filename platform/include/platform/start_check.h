// What a program checks as it starts: that the folders it needs lie on
// drives that are mapped. A missing drive does not stop a program; each
// problem is one message naming the setting that mends it, for the program
// to show at its start.
#pragma once

#include <string>
#include <vector>

#include "platform/environment.h"

namespace platform {

// Messages for the program's own folder when it lies on no drive and for
// each of `specialFolders` (csidl numbers) that names a host folder on no
// drive or lies on a drive letter that is not mapped; empty when all is
// well. A special folder set to an empty text is no problem here (its
// lookup fails as asked).
std::vector<std::string> checkDrivesAtStart(const Environment& env, const std::vector<int>& specialFolders);

}  // namespace platform
