// Window and control places given in twips, the unit the windows were laid
// out in: 1440 twips to the inch, 15 twips to a pixel at 96 pixels to the inch.
#pragma once

class QWidget;

namespace common::qt {

inline constexpr int kTwipsPerPixel = 15;

// Nearest whole pixel of a length in twips.
constexpr int twipsToPixels(int twips) {
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

// Places a control inside its window: left, top, width and height in twips.
void placeTwips(QWidget& control, int left, int top, int width, int height);
// Gives a window an inner (client) area of the size in twips.
void resizeTwips(QWidget& window, int width, int height);
// Gives a window the font size its places were designed for (8 points, the
// size of the Windows dialog font), so that captions fit their controls.
void useDesignFont(QWidget& window);
// Moves a window so that it stands in the middle of its screen's work area.
void centerOnScreen(QWidget& window);

}  // namespace common::qt
