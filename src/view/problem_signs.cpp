// The signs of the problems that clangd found, at the right end of their rows.

#include "view/form1.h"

namespace quillet {

namespace {

// Strong enough on white and on the highlight of a selection or a match.
constexpr TColor ErrorColor = RGB(210, 30, 30);
constexpr TColor WarningColor = RGB(230, 150, 0);
constexpr int SignSize = 9;

}  // namespace

void TForm1::DrawProblemSign(LinePos row)
{
    const Severity severity = problemIndex.OnRow(row);
    if (severity == Severity::None)
        return;
    TCanvas& canvas = Image1.Canvas;
    // In the last cells of the row, right of any text that fits: the tree's margin on the
    // left belongs to the guides and markers.
    const int left = drawRight - SignSize - 3;
    const int top = penY + 4;
    if (severity == Severity::Error) {
        // A red disc.
        const int middle = SignSize / 2;
        for (int y = 0; y < SignSize; ++y) {
            for (int x = 0; x < SignSize; ++x) {
                const int dx = x - middle;
                const int dy = y - middle;
                if (dx * dx + dy * dy <= middle * middle + 1)
                    canvas.Pixels(left + x, top + y) = ErrorColor;
            }
        }
    } else {
        // An amber triangle, point up.
        for (int y = 0; y < SignSize; ++y) {
            const int half = y / 2;
            for (int x = SignSize / 2 - half; x <= SignSize / 2 + half; ++x)
                canvas.Pixels(left + x, top + y) = WarningColor;
        }
    }
}

}  // namespace quillet
