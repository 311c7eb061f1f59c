// The database header page: which Jet version wrote the file, and the
// refusals (ACE files, passwords, encryption, files that are not Jet).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "jet/format.h"

namespace jet {

struct DatabaseHeader {
    JetVersion version = JetVersion::Jet4;
    uint16_t codePage = 0;
    double creationDate = 0;  // Jet 4 only
};

// Reads the header from the first bytes of the file (at least the first
// 0x80 + 128 bytes, more is fine). Raises RefusedFormatError with the
// reason when the file is not one this engine opens, FormatError when its
// header is cut short.
DatabaseHeader parseDatabaseHeader(std::span<const uint8_t> firstBytes);

// XORs the header mask over a header page (masking and unmasking are the
// same operation). The page must hold at least kMaskedOffset + mask length.
void applyHeaderMask(std::span<uint8_t> headerPage, JetVersion version);

}  // namespace jet
