// libFuzzer entry point: any bytes, opened as a database for writing, its
// user tables changed (Delete, AddNew / Update) and read again.
#include <cstddef>
#include <cstdint>

#include "write_everything.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    jet::writeEverything({data, size}, "fuzz-input.mdb");
    return 0;
}
