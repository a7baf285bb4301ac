/*
 * Converts twips figures to pixel geometry at 15 twips a pixel.
 */
#include "merge/panels/Twips.h"

#include <QWidget>

#include <cmath>

namespace panels {

int twipsToPixels(int twips) { return static_cast<int>(std::lround(twips / 15.0)); }

QRect twipsRect(int left, int top, int width, int height)
{
    const int x = twipsToPixels(left);
    const int y = twipsToPixels(top);
    // Example: left 120 and width 12615 give x 8 and a right edge of lround(12735 / 15) = 849, so
    // the width is 841.
    return QRect(x, y, twipsToPixels(left + width) - x, twipsToPixels(top + height) - y);
}

void placeTwips(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(twipsRect(left, top, width, height));
}

} // namespace panels
