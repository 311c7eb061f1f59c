// The rollback journal an interrupted commit leaves beside a database
// file, seen from outside the engine (the engine writes, undoes and reads
// through it itself: src/file/rollback_journal.h).
#pragma once

#include <string>

#include "jet/error.h"

namespace jet {

// Removes the rollback journal an interrupted commit left beside the file
// at path, for a file put there by other means than this engine (a copy
// over it): undone onto that file, the journal would bring back pages of
// the one before. Nothing when there is none; an Io error when one is
// there and cannot be removed.
Status discardRollbackJournal(const std::string& path);

}  // namespace jet
