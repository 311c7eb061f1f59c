// Records of an installation's market-data index DataTables\Q_IDX1.BTR, as
// common/btr_record_layout.h lays them out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace world {

// A record naming `folderPath`, its other fields filled with recognisable
// values (so a test can check that a rewrite kept them).
std::string makeBtrRecord(std::string_view folderPath, int serial);
// The folder path of a record, trailing blanks removed.
std::string btrRecordPath(std::string_view record);

}  // namespace world
