#pragma once

#include <QRect>

class QWidget;

namespace panels {

// Layout figures are twips: 1/1440 inch, 15 to a pixel at 96 dots per inch.
int twipsToPixels(int twips);

// Rounds the edges rather than the sizes, so controls that touch in twips also touch on screen.
QRect twipsRect(int left, int top, int width, int height);

// Places `widget` in its parent at the given twips.
void placeTwips(QWidget* widget, int left, int top, int width, int height);

// The tab control SSTab1: pages measure their controls from its top-left corner.
inline constexpr int tabControlWidthTwips = 12855;
inline constexpr int tabControlHeightTwips = 6855;

} // namespace panels
