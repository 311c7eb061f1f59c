// An allocator for the series' large arrays: blocks of several megabytes
// come straight from the kernel, aligned to 2 MiB and marked for
// transparent huge pages, so that filling millions of rows costs a few
// hundred page faults instead of tens of thousands. Smaller blocks come
// from operator new.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace accruon {

namespace detail {
inline constexpr std::size_t kLargeBlock = std::size_t{4} << 20;
void* allocateLarge(std::size_t bytes);  // throws std::bad_alloc
void releaseLarge(void* block, std::size_t bytes) noexcept;
}  // namespace detail

template <typename T>
class LargeArrayAllocator {
public:
    using value_type = T;

    LargeArrayAllocator() = default;
    template <typename U>
    LargeArrayAllocator(const LargeArrayAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= detail::kLargeBlock) return static_cast<T*>(detail::allocateLarge(bytes));
        return static_cast<T*>(::operator new(bytes));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= detail::kLargeBlock) {
            detail::releaseLarge(p, bytes);
        } else {
            ::operator delete(p);
        }
    }

    friend bool operator==(const LargeArrayAllocator&, const LargeArrayAllocator&) { return true; }
};

using LargeDoubles = std::vector<double, LargeArrayAllocator<double>>;
using LargeText = std::basic_string<char, std::char_traits<char>, LargeArrayAllocator<char>>;

}  // namespace accruon
