// Opens bytes as a database and reads all of it: the catalog, every table's
// definition, every row and every value, the way an export would, and
// checks every index against its rows. Errors
// are expected for damaged input; crashes, hangs and runaway memory are not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace jet {

// Returns how many values were read (to keep the work observable), or -1
// when the file was refused at open.
long readEverything(std::span<const uint8_t> bytes, const std::string& name);

}  // namespace jet
