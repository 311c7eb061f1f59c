// What the engine's own modules (and the tests that check them one by
// one) need of a Database beyond its public face: its pages, and the
// dropping of the cached catalog after a write changed it.
#pragma once

#include "jet/database.h"
#include "read/page_file.h"

namespace jet {

class DatabaseInternals {
public:
    static PageFile& pages(Database& database) { return *database.file_; }
    static void invalidateCatalog(Database& database) { database.catalog_.reset(); }
};

}  // namespace jet
