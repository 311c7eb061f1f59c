// Existence tests on 100,000 existing paths: written in the wrong letter
// case, in the exact case, and plain stat() of the host paths as baseline.
//
//   bench_case_lookup [FILES]     (default 100000)
//
// Prints the ratios wrong-case / exact-case and exact-case / stat.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "world/sandbox.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string flipCase(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = char(c - 32);
        else if (c >= 'A' && c <= 'Z') c = char(c + 32);
    }
    return s;
}

template <class F>
double seconds(F&& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

template <class F>
double best(int rounds, F&& f) {
    double b = 1e9;
    for (int i = 0; i < rounds; ++i) b = std::min(b, seconds(f));
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int perFolder = 1000;
    auto box = world::Sandbox::create("bench-case", {'C'});
    std::vector<std::string> exact, wrong, host;
    for (int i = 0; i < files; ++i) {
        char folder[64], name[64];
        std::snprintf(folder, sizeof folder, "Market Data\\Group%03d\\Series", i / perFolder);
        std::snprintf(name, sizeof name, "Quote%06d.Dat", i);
        const std::string win = std::string("C:\\") + folder + "\\" + name;
        if (i % perFolder == 0) box.makeFolder(std::string("C:\\") + folder);
        const auto h = box.host(win);
        std::ofstream(h).put('x');
        exact.push_back(win);
        wrong.push_back(flipCase(win));
        host.push_back(h.string());
    }
    auto fsys = box.fileSystem();
    volatile long found = 0;
    const double tStat = best(3, [&] {
        struct stat st;
        for (const auto& h : host) found = found + (::stat(h.c_str(), &st) == 0);
    });
    const double tExact = best(3, [&] {
        for (const auto& p : exact) found = found + fsys->exists(p);
    });
    fsys->clearCache();
    const double tWrongCold = seconds([&] {
        for (const auto& p : wrong) found = found + fsys->exists(p);
    });
    const double tWrong = best(3, [&] {
        for (const auto& p : wrong) found = found + fsys->exists(p);
    });
    if (found != static_cast<long>(files) * 10) {
        std::fprintf(stderr, "bench_case_lookup: expected every path to exist (%ld)\n", static_cast<long>(found));
        return 1;
    }
    std::printf("existence test on %d paths (best of 3 rounds)\n", files);
    std::printf("  stat() of host paths   %8.1f ms   (baseline)\n", tStat * 1e3);
    std::printf("  exact case             %8.1f ms   %.2f x stat       (goal <= 2)\n", tExact * 1e3, tExact / tStat);
    std::printf("  wrong case             %8.1f ms   %.2f x exact case (goal <= 3)\n", tWrong * 1e3, tWrong / tExact);
    std::printf("  wrong case, first pass %8.1f ms   %.2f x exact case (names not yet remembered)\n",
                tWrongCold * 1e3, tWrongCold / tExact);
    return 0;
}
