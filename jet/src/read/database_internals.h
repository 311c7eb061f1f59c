// What the engine's own modules (and the tests that check them one by
// one) need of a Database beyond its public face: its pages, the
// dropping of the cached catalog after a write changed it, and what rows
// are decoded with.
#pragma once

#include "jet/database.h"
#include "read/code_page.h"
#include "read/page_file.h"
#include "read/row_decoder.h"

namespace jet {

class DatabaseInternals {
public:
    static PageFile& pages(Database& database) { return *database.file_; }
    static void invalidateCatalog(Database& database) { database.catalog_.reset(); }
    static RowFormat rowFormat(const Database& database) { return {*database.layout_, *database.codePage_}; }
};

}  // namespace jet
