// libFuzzer entry point: any bytes, opened as a database and read whole.
#include <cstddef>
#include <cstdint>

#include "read_everything.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    jet::readEverything({data, size}, "fuzz-input.mdb");
    return 0;
}
