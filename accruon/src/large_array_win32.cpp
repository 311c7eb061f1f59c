#include "accruon/large_array.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace accruon::detail {

// Large blocks straight from the system (VirtualAlloc), committed at once;
// huge pages need a privilege an operator's account does not have.
void* allocateLarge(std::size_t bytes) {
    void* block = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void releaseLarge(void* block, std::size_t /*bytes*/) noexcept { ::VirtualFree(block, 0, MEM_RELEASE); }

}  // namespace accruon::detail
