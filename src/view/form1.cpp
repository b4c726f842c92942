#include "view/form1.h"

namespace quillet {

TForm1* Form1 = nullptr;
TForm* Form2 = nullptr;

void TForm1::ResetView()
{
    Node* first = document.root.firstSub;
    topPos = {first, first->strings.first};
    topRow = 1;
    scrollCol = 0;
    caretShown = 0;
    curNode = first;
    curLine = first->strings.first;
    cursorCol = 0;
    cursorRow = 1;
    caretRow = 1;
    caretCol = 0;
    // The marks were on lines of the tree that is gone, and so were the states learnt.
    problemMarks.clear();
    problemIndex = MarkIndex(problemMarks);
    lexicalStates.Clear();
}

void TForm1::FormResize()
{
    if (viewReady == 0)
        return;
    // Changing the size below raises this event again; it must then do nothing.
    viewReady = 0;
    int width = Width();
    int height = Height();
    // The fixed margins: the frame, menu, tool bar, scroll bars and status bar.
    rowCapacity = (height - 117) / rowHeight;
    colCapacity = (width - 30) / charWidth;
    if (rowCapacity * rowHeight + 117 < 240)
        rowCapacity = 123 / rowHeight + 1;
    if (colCapacity * charWidth + 30 < 320)
        colCapacity = 290 / charWidth + 1;
    // The largest window still draws inside the 1600 x 1200 bitmap.
    if (rowCapacity * rowHeight + 117 > 1200)
        rowCapacity = 1083 / rowHeight;
    if (colCapacity * charWidth + 30 > 1600)
        colCapacity = 1570 / charWidth;
    SetHeight(rowCapacity * rowHeight + 117);
    SetWidth(colCapacity * charWidth + 30);
    viewReady = 1;
    width = Width();
    height = Height();

    ScrollBar1.SetHeight(height - 117);
    ScrollBar1.SetLeft(width - 25);
    ScrollBar2.SetTop(height - 84);
    ScrollBar2.SetWidth(width - 26);

    TCanvas& canvas = Image1.Canvas;
    canvas.Brush.Color = clWhite;
    canvas.FillRect(Rect(0, 32, width - 8, height - 67));
    canvas.Pen.Color = clGray;
    canvas.MoveTo(0, height - 68);
    canvas.LineTo(0, 32);
    canvas.LineTo(width - 9, 32);

    drawBottom = height - 85;
    drawRight = width - 26;
    PlaceFindBar();
    DrawView();
}

void TForm1::FormDestroy()
{
    Node& root = document.root;
    root.ClearSubNodes();
    root.AddAfterSubNode();
    // Events that still arrive while the window goes away must not draw.
    viewReady = 0;
}

}  // namespace quillet
