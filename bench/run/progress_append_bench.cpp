// Lines appended to Shiftwell's processing list, against appends to a plain
// vector of strings, measured in the same run:
//   - through AddProcessingItem with the headless view (characters counted),
//   - through AddProcessingItem with a view that measures each line's width
//     from a per-character width table, as font metrics do,
//   - for scale, a list that measures every line again on every append
//     (on fewer lines; the ratio is per line).
//
//   bench_progress_append [LINES]     (default 200000)
//
// Goal: both AddProcessingItem runs at most 20 times the plain appends, and
// at most 20 times a plain vector emptied at 2000 lines as the list is.
// Exits 1 when the goal is missed.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/drive_map.h"
#include "platform/file_system.h"
#include "platform/special_folders.h"
#include "shiftwell/run/frm_main.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kGoal = 20.0;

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

// Widths of a proportional font: each byte its own width.
class TableFont final : public common::TextMeasurer {
public:
    TableFont() {
        for (int c = 0; c < 256; ++c) widths_[c] = 4.0 + (c * 37 % 11) * 0.75;
    }
    double lineWidth(std::string_view text) const override {
        double w = 0;
        for (unsigned char c : text) w += widths_[c];
        return w;
    }

private:
    double widths_[256];
};

class BenchView final : public shiftwell::RunView {
public:
    explicit BenchView(const common::TextMeasurer* font) : font_(font) {}
    const common::TextMeasurer& measurer(shiftwell::ListId list) override {
        return font_ ? *font_ : shiftwell::RunView::measurer(list);
    }
    void messageBox(const std::string&, const std::string&) override {}

private:
    const common::TextMeasurer* font_;
};

// Lines as the copy walkers write them, of varying length.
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

double throughAddProcessingItem(const std::vector<std::string>& lines,
                                const common::TextMeasurer* font, int rounds) {
    platform::FileSystem fs{platform::DriveMap{}};
    const platform::SpecialFolders special{platform::Settings{}};
    BenchView view(font);
    volatile int extent = 0;
    const double t = bestSeconds(rounds, [&] {
        shiftwell::FrmMain main(fs, special, "C:\\Upgrade", view);
        for (const std::string& line : lines) main.AddProcessingItem(line);
        extent = main.lstProcessing.horizontalExtent();
    });
    return t;
}

double plainAppends(const std::vector<std::string>& lines, int rounds) {
    volatile std::size_t size = 0;
    return bestSeconds(rounds, [&] {
        std::vector<std::string> list;
        for (const std::string& line : lines) list.push_back(line);
        size = list.size();
    });
}

// The same appends to a vector that is emptied at 2000 lines, as the list
// is: the same memory use, without anything measured or shown.
double plainAppendsCleared(const std::vector<std::string>& lines, int rounds) {
    volatile std::size_t size = 0;
    return bestSeconds(rounds, [&] {
        std::vector<std::string> list;
        for (const std::string& line : lines) {
            if (list.size() > 1999) list.clear();
            list.push_back(line);
        }
        size = list.size();
    });
}

// Every line measured again on every append (the list still cleared at 2000).
double naiveRemeasure(const std::vector<std::string>& lines, const common::TextMeasurer& font) {
    volatile long widest = 0;
    return bestSeconds(1, [&] {
        std::vector<std::string> list;
        for (const std::string& line : lines) {
            if (list.size() > 1999) list.clear();
            list.push_back(line);
            long w = 0;
            for (const std::string& l : list) w = std::max(w, std::lround(font.lineWidth(l) + 60));
            widest = w;
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 200000;
    if (count <= 0) {
        std::fprintf(stderr, "bench_progress_append: LINES must be a positive number\n");
        return 2;
    }
    const int rounds = 5;
    const std::vector<std::string> lines = progressLines(count);
    const TableFont font;

    const double plain = plainAppends(lines, rounds);
    const double cleared = plainAppendsCleared(lines, rounds);
    const double headless = throughAddProcessingItem(lines, nullptr, rounds);
    const double measured = throughAddProcessingItem(lines, &font, rounds);
    const int naiveCount = std::max(1, count / 10);
    const std::vector<std::string> fewer(lines.begin(), lines.begin() + naiveCount);
    const double naivePerLine = naiveRemeasure(fewer, font) / naiveCount;

    std::printf("progress-list appends, %d lines (best of %d runs)\n", count, rounds);
    std::printf("  baseline A: plain vector<string> appends           %9.2f ms\n", plain * 1e3);
    std::printf("  baseline B: plain vector emptied at 2000 lines     %9.2f ms\n", cleared * 1e3);
    std::printf("                                                      time          /A       /B\n");
    const auto row = [&](const char* what, double t, double perLineFactor) {
        std::printf("  %-48s %9.2f ms %8.2f %8.2f\n", what, t * 1e3, t * perLineFactor / plain,
                    t * perLineFactor / cleared);
    };
    row("AddProcessingItem, headless view", headless, 1.0);
    row("AddProcessingItem, measuring view", measured, 1.0);
    const double naive = naivePerLine * naiveCount;
    std::printf("  for scale, per line (%d lines):\n", naiveCount);
    row("every line measured again on every append", naive,
        static_cast<double>(count) / naiveCount);
    const double worst = std::max(headless, measured);
    const bool met = worst / plain <= kGoal && worst / cleared <= kGoal;
    std::printf("goal: AddProcessingItem at most %.0f times both baselines: %s\n", kGoal,
                met ? "met" : "MISSED");
    return met ? 0 : 1;
}
