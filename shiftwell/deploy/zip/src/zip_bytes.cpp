/*
 * Builds the fault's text from the label, the failed offset and length, and the run's size.
 */
#include "zip_bytes.h"

namespace shiftwell::zip {

void ZipBytes::fail(std::size_t offset, std::size_t length) const {
    throw ZipBytesFault(label_ + ": offset " + std::to_string(offset) + " + " + std::to_string(length) +
                        " lies past its end (" + std::to_string(bytes_.size()) + " bytes)");
}

}  // namespace shiftwell::zip
