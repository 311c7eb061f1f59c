// Window and control places given in twips, the unit the windows were laid
// out in: 1440 twips to the inch, 15 twips to a pixel at 96 pixels to the inch.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

class QWidget;

namespace common::qt {

inline constexpr int kTwipsPerPixel = 15;

// Nearest whole pixel of a length in twips.
constexpr int twipsToPixels(int twips) {
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

// A window's design places drawn larger when the fonts at hand need more room
// than the design's: `scale` pixels where the design had one (1 keeps it).
inline int twipsToPixels(int twips, double scale) {
    return static_cast<int>(std::lround(twips * scale / kTwipsPerPixel));
}
inline int pixelsToTwips(int pixels, double scale) {
    return static_cast<int>(std::lround(pixels * kTwipsPerPixel / scale));
}

// Places a control inside its window: left, top, width and height in twips.
void placeTwips(QWidget& control, int left, int top, int width, int height, double scale = 1.0);
// Gives a window an inner (client) area of the size in twips.
void resizeTwips(QWidget& window, int width, int height, double scale = 1.0);

// The controls of `window` (hidden ones too) whose caption does not fit the
// place they have: a button's or option's text wider or taller than the room
// its frame and check mark leave, a label's lines wider or taller than its
// inside, a word-wrapped label taller once wrapped.
std::vector<QWidget*> controlsWithCutCaptions(QWidget& window);
// The smallest scale, from 1 up in steps of 1/16, at which `placeAt` (which
// places the window's controls at a scale) leaves no caption cut; at most 2.
double captionScale(QWidget& window, const std::function<void(double scale)>& placeAt);
// Gives a window the font size its places were designed for (8 points, the
// size of the Windows dialog font), so that captions fit their controls.
void useDesignFont(QWidget& window);
// Moves a window so that it stands in the middle of its screen's work area.
void centerOnScreen(QWidget& window);

}  // namespace common::qt
