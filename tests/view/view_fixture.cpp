#include "view_fixture.h"

namespace quillet::testing {

void PrepareView(TForm1& form, int rows, int columns)
{
    form.viewReady = 1;
    form.showSeparators = 1;
    form.insertMode = 1;
    form.rowHeight = 18;
    form.charWidth = 8;
    form.Image1.Canvas.Font.Name = "Courier New";
    form.Image1.Canvas.Font.Height = 16;
    form.fileName = "Noname.cpp";
    Node* first = form.document.root.firstSub;
    form.topPos = {first, first->strings.first};
    form.topRow = 1;
    form.scrollCol = 0;
    form.curNode = first;
    form.curLine = first->strings.first;
    form.cursorRow = 1;
    form.caretRow = 1;

    const int height = rows * form.rowHeight + 117;
    const int width = columns * form.charWidth + 30;
    form.SetHeight(height);
    form.SetWidth(width);
    form.rowCapacity = rows;
    form.colCapacity = columns;
    TCanvas& canvas = form.Image1.Canvas;
    canvas.Brush.Color = clWhite;
    canvas.FillRect(Rect(0, 32, width - 8, height - 67));
    canvas.Pen.Color = clGray;
    canvas.MoveTo(0, height - 68);
    canvas.LineTo(0, 32);
    canvas.LineTo(width - 9, 32);
    form.drawBottom = height - 85;
    form.drawRight = width - 26;
}

std::vector<std::string> Picture(const TCanvas& canvas, int left, int top, int width,
                                 int height, const std::vector<Legend>& legend)
{
    std::vector<std::string> rows;
    for (int y = top; y < top + height; ++y) {
        std::string row;
        for (int x = left; x < left + width; ++x) {
            TColor color = canvas.Pixels(x, y);
            char letter = '?';
            for (const Legend& entry : legend) {
                if (entry.color == color) {
                    letter = entry.letter;
                    break;
                }
            }
            if (letter == '?' && color == clWhite)
                letter = '.';
            else if (letter == '?' && color == clBlack)
                letter = 'K';
            row += letter;
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace quillet::testing
