/*
 * Builds and throws the FormatError that a failed bounds check raises, giving the view's label,
 * the offset, the length and the view's size.
 */
#include "read/byte_view.h"

namespace jet {

void failOutsideView(const ViewLabel& label, size_t offset, size_t length, size_t size) {
    throw FormatError(label.text() + ": offset " + std::to_string(offset) + " + " +
                      std::to_string(length) + " lies past its end (" + std::to_string(size) +
                      " bytes)");
}

}  // namespace jet
