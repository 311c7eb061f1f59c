// The auto search over a synthetic drive of 100,000 folders with a few
// installations among them, through the headless front end (the code of
// `shiftwell --unattended --search`), against GNU find over the same tree
// with -name Quorvanta.Exe, measured in the same run; and how long a
// cancelled search takes to stop once "Cancel Auto" is pressed.
//
//   bench_auto_search [FOLDERS]     (default 100000)
//
// Goals: the search at most 1.5 times find; a cancel stops the search within
// 100 ms. Exits 1 when a goal is missed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "shiftwell/window/window_core.h"
#include "shiftwell/unattended/unattended_search.h"
#include "world/sandbox.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kGoal = 1.5;
constexpr double kCancelGoalMs = 100.0;

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Four levels of folders, ten to a folder above the last level (at least
// `folders` in all); every
// 9,973rd leaf is an installation.
int layOut(const std::filesystem::path& root, int folders, int& installations) {
    namespace fs = std::filesystem;
    int made = 0;
    const int leavesPer = std::max(1, (folders - 1110 + 999) / 1000);
    for (int a = 0; a < 10 && made < folders; ++a) {
        const fs::path pa = root / ("Area" + std::to_string(a));
        fs::create_directory(pa);
        ++made;
        for (int b = 0; b < 10; ++b) {
            const fs::path pb = pa / ("Branch" + std::to_string(b));
            fs::create_directory(pb);
            ++made;
            for (int c = 0; c < 10; ++c) {
                const fs::path pc = pb / ("Cell" + std::to_string(c));
                fs::create_directory(pc);
                ++made;
                for (int d = 0; d < leavesPer; ++d) {
                    const fs::path pd = pc / ("Leaf" + std::to_string(d));
                    fs::create_directory(pd);
                    ++made;
                    if (made % 9973 == 0) {
                        std::ofstream(pd / "Quorvanta.Exe") << "MZ";
                        std::ofstream(pd / "Quorvanta.MDB") << "db";
                        fs::create_directory(pd / "DataTables");
                        ++installations;
                    }
                }
            }
        }
    }
    return made;
}

class QuietView final : public shiftwell::RunView {
public:
    void messageBox(const std::string&, const std::string&) override {}
    void doEvents() override {
        if (onEvents) onEvents();
    }
    std::function<void()> onEvents;
};

struct Search {
    double seconds = 0;
    std::size_t found = 0;
};

Search headlessSearch(const world::Sandbox& box) {
    const std::unique_ptr<platform::FileSystem> fs = box.fileSystem();
    const platform::SpecialFolders special{platform::Settings{}};
    QuietView view;
    shiftwell::FrmMain main(*fs, special, "C:\\Upgrade", view);
    main.setDryRun(true);
    std::ofstream quiet("/dev/null");
    const auto t0 = Clock::now();
    shiftwell::searchAndTick(main, 'D', quiet);
    return Search{seconds(t0), main.lstAutoPaths.count()};
}

double findSearch(const std::filesystem::path& drive) {
    const std::string command = "find '" + drive.string() + "' -name Quorvanta.Exe >/dev/null";
    const auto t0 = Clock::now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "bench_auto_search: find failed\n");
        std::exit(2);
    }
    return seconds(t0);
}

// The search started, "Cancel Auto" pressed a quarter of the way in (by the
// clock): milliseconds from the press to the search's end.
double cancelLatencyMs(const world::Sandbox& box, double fullSeconds) {
    const std::unique_ptr<platform::FileSystem> fs = box.fileSystem();
    const platform::SpecialFolders special{platform::Settings{}};
    QuietView view;
    shiftwell::FrmMain main(*fs, special, "C:\\Upgrade", view);
    main.setDryRun(true);
    shiftwell::WindowView noWidgets;
    shiftwell::FolderList dir1(*fs);
    shiftwell::WindowCore window(main, noWidgets, dir1);
    window.optAuto_Click();
    window.Drive1_Change('D');
    const auto pressAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(fullSeconds / 4));
    view.onEvents = [&] {
        if (!main.m_CancelAutoFl && Clock::now() >= pressAt) window.cmdCancelAuto_Click();
    };
    window.cmdStartAuto_Click();
    return std::chrono::duration<double, std::milli>(Clock::now() - pressAt).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int wanted = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (wanted <= 0) {
        std::fprintf(stderr, "bench_auto_search: FOLDERS must be a positive number\n");
        return 2;
    }
    world::Sandbox box = world::Sandbox::create("bench-auto-search");
    box.makeFolder("C:\\Upgrade");
    int installations = 0;
    const int folders = layOut(box.driveFolder('D'), wanted, installations);

    const int rounds = 3;
    double find = 1e30;
    Search search{1e30, 0};
    for (int i = 0; i < rounds; ++i) {
        find = std::min(find, findSearch(box.driveFolder('D')));
        const Search s = headlessSearch(box);
        if (s.seconds < search.seconds) search = s;
    }
    const double cancelMs = cancelLatencyMs(box, search.seconds);
    const double ratio = search.seconds / find;
    std::printf("auto search, %d folders with %d installations (best of %d runs)\n", folders,
                installations, rounds);
    std::printf("  baseline: find DRIVE -name Quorvanta.Exe        %9.2f ms\n", find * 1e3);
    std::printf("  auto search, headless front end (found %zu)     %9.2f ms  %5.2f x find\n",
                search.found, search.seconds * 1e3, ratio);
    std::printf("  cancel pressed a quarter in: stopped after      %9.2f ms\n", cancelMs);
    const bool met = ratio <= kGoal && cancelMs <= kCancelGoalMs &&
                     search.found == static_cast<std::size_t>(installations);
    std::printf("goal: at most %.1f times find, cancel within %.0f ms, every installation found: %s\n",
                kGoal, kCancelGoalMs, met ? "met" : "MISSED");
    return met ? 0 : 1;
}
