#include "platform/scroll_bar.h"

#include <algorithm>

namespace quillet {

void TScrollBar::SetParams(int newPosition, int newMin, int newMax)
{
    newMax = std::max(newMax, newMin);
    newPosition = std::clamp(newPosition, newMin, newMax);
    if (newPosition == position && newMin == min && newMax == max)
        return;
    position = newPosition;
    min = newMin;
    max = newMax;
    Changed();
}

void TScrollBar::SetPageSize(int value)
{
    if (value == pageSize)
        return;
    pageSize = value;
    Changed();
}

void TScrollBar::SetBounds(int newLeft, int newTop, int newWidth, int newHeight)
{
    if (newLeft == left && newTop == top && newWidth == width && newHeight == height)
        return;
    left = newLeft;
    top = newTop;
    width = newWidth;
    height = newHeight;
    Changed();
}

}  // namespace quillet
