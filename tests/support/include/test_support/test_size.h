// How large the process-heavy tests run. The normal build runs them at full
// size; the sanitizer build, where every process is several times slower,
// runs them smaller but still through every moment that matters (the build
// defines QV_TEST_SIZE_SMALL there; configure with -DQV_TEST_SIZE=full to
// run them whole). Each such test prints the size it runs.
#pragma once

#include <cstdio>

namespace testsupport {

constexpr bool smallTestSize() {
#ifdef QV_TEST_SIZE_SMALL
    return true;
#else
    return false;
#endif
}

// `full` in a full-size build, `small` in a small one.
template <typename T>
constexpr T bySize(T full, T small) {
    return smallTestSize() ? small : full;
}

// Prints "<test>: full size (<what>)" or "<test>: small size (<what>)".
inline void announceSize(const char* test, const char* what) {
    std::printf("%s: %s size (%s)\n", test, smallTestSize() ? "small" : "full", what);
    std::fflush(stdout);
}

}  // namespace testsupport
