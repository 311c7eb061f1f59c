// Opens bytes as a database for writing and changes every user table the
// way the record transfer does: deletes records, adds records with a value
// in every column (a memo long enough to leave the row), then reads the
// table again; then adds a table to the file and writes it the same way.
// Errors are expected for damaged input; crashes, hangs,
// runaway memory and exceptions other than the engine's own are not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace jet {

// Returns how many writes were stored, or -1 when the file was refused at
// open.
long writeEverything(std::span<const uint8_t> bytes, const std::string& name);

}  // namespace jet
