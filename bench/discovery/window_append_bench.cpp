// 100,000 lines appended to the processing list of Shiftwell's real window
// (offscreen), against the same appends with the headless views, measured in
// the same run:
//   A: the unattended front end's view (each line written to /dev/null),
//   B: a view that shows nothing (the core alone, characters counted).
// For scale, the window again with pending events let through after every
// 100 lines, as a run that keeps its window painted does.
//
//   bench_window_append [LINES]     (default 100000)
//
// Goal: the window at most 3 times both A and B. Exits 1 when missed.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "frm_main_window.h"
#include "shiftwell/unattended/unattended_view.h"
#include "world/sandbox.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kGoal = 3.0;

std::vector<std::string> progressLines(int count) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string name = "File" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 37), 'x') + ".sig";
        lines.push_back("Copying: D:\\Trading\\Stocks\\Rules\\" + name +
                        " to: C:\\Program Files\\Quorvanta-01-Stocks\\Rules\\" + name);
    }
    return lines;
}

class NoView final : public shiftwell::RunView {
public:
    void messageBox(const std::string&, const std::string&) override {}
};

template <class F>
double bestSeconds(int rounds, F&& f) {
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (count <= 0) {
        std::fprintf(stderr, "bench_window_append: LINES must be a positive number\n");
        return 2;
    }
    const std::vector<std::string> lines = progressLines(count);
    world::Sandbox box = world::Sandbox::create("bench-window-append");
    box.makeFolder("C:\\Upgrade");
    platform::Environment env = platform::makeEnvironment(box.options(), box.host("C:\\Upgrade"));
    const int rounds = 3;

    std::ofstream nowhere("/dev/null");
    const double headless = bestSeconds(rounds, [&] {
        shiftwell::UnattendedView view(nowhere, nowhere);
        shiftwell::FrmMain main(*env.fs, env.special, env.programFolder, view);
        for (const std::string& line : lines) main.AddProcessingItem(line);
    });

    const double bare = bestSeconds(rounds, [&] {
        NoView view;
        shiftwell::FrmMain main(*env.fs, env.special, env.programFolder, view);
        for (const std::string& line : lines) main.AddProcessingItem(line);
    });

    const double painted = bestSeconds(rounds, [&] {
        shiftwell::ui::frmMain window(env, shiftwell::ui::WindowOptions{});
        window.show();
        QApplication::processEvents();
        int n = 0;
        for (const std::string& line : lines) {
            window.core().AddProcessingItem(line);
            if (++n % 100 == 0) QApplication::processEvents();
        }
        QApplication::processEvents();
    });

    const double windowed = bestSeconds(rounds, [&] {
        shiftwell::ui::frmMain window(env, shiftwell::ui::WindowOptions{});
        window.show();
        QApplication::processEvents();
        for (const std::string& line : lines) window.core().AddProcessingItem(line);
        QApplication::processEvents();  // the list painted once it is done
    });

    std::printf("processing-list appends, %d lines (best of %d runs)\n", count, rounds);
    std::printf("  baseline A: unattended front end's view            %9.2f ms\n", headless * 1e3);
    std::printf("  baseline B: a view that shows nothing              %9.2f ms\n", bare * 1e3);
    std::printf("                                                       time          /A       /B\n");
    std::printf("  real window, offscreen                             %9.2f ms %8.2f %8.2f\n",
                windowed * 1e3, windowed / headless, windowed / bare);
    std::printf("  for scale: events let through every 100 lines      %9.2f ms %8.2f %8.2f\n",
                painted * 1e3, painted / headless, painted / bare);
    const bool met = windowed / headless <= kGoal && windowed / bare <= kGoal;
    std::printf("goal: the window at most %.0f times both headless views: %s\n", kGoal,
                met ? "met" : "MISSED");
    return met ? 0 : 1;
}
