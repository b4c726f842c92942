// The blinking caret and the status bar.

#include "view/form1.h"
#include "view/row_lookup.h"

#include "model/encoding.h"

#include <string>

namespace quillet {

int TForm1::ColumnLevel() const
{
    const int col = scrollCol + cursorCol;
    if (col <= 0)
        return 0;
    if (col >= TextColumn(*curNode))
        return curNode->level;
    // Guide column 2k - 1 and the column right of it belong to level k's part of the margin.
    return (col - 1) / 2;
}

int TForm1::SourceLineNumber(LinePos pos)
{
    // A document that keeps its layout is saved with its own lines, not the canonical ones.
    if (document.KeepsLayout() && !pos.IsNull())
        return document.KeptLineNumber(*pos.line);
    return SourceLine(document.root, pos);
}

void TForm1::UpdateStatusAndCaret()
{
    if (viewReady == 0)
        return;
    const Node* node = curNode;
    const int level = node->level;
    const int textColumn = TextColumn(*node);
    const int col = scrollCol + cursorCol;
    const int columnLevel = ColumnLevel();

    // The block whose part of the margin holds the cursor: from the text, the parent of the
    // cursor's block.
    const Node* enclosing = node->parent;
    if (level > columnLevel) {
        enclosing = node;
        for (int i = 0; i < level - columnLevel; ++i)
            enclosing = enclosing->parent;
    }

    StatusBar1.Panels(1).SetText("Level: " + std::to_string(columnLevel));
    StatusBar1.Panels(3).SetText("Pos: " +
                                 (col < textColumn ? std::string("0")
                                                   : std::to_string(col - textColumn)));
    // Top-level blocks belong to the document itself, which its name stands for. The name
    // (the root's line) is already spelled as the program's texts are; a block's line is in
    // the document's encoding. A message of the last command stands there instead until the
    // next key; while blocks are selected, the panel says how many.
    Node* first = nullptr;
    Node* last = nullptr;
    int selected = 0;
    std::string nodeText;
    if (!statusMessage.empty())
        nodeText = statusMessage;
    else if (SelectedBlocks(first, last, selected))
        nodeText =
            "Selected: " + std::to_string(selected) + (selected == 1 ? " block" : " blocks");
    else if (const ProblemMark* mark = problemIndex.MessageOfRow({curNode, curLine}))
        nodeText = (mark->severity == Severity::Error ? "Error: " : "Warning: ") + mark->message;
    else if (level <= 1)
        nodeText = "Node: " + Caption();
    else if (enclosing->IsRoot())
        nodeText = "Node: " + enclosing->strings.first->text.str();
    else
        nodeText = "Node: " + Utf8FromText(document.encoding, enclosing->strings.first->text);
    StatusBar1.Panels(0).SetText(nodeText, !statusMessage.empty());
    StatusBar1.Panels(2).SetText("String: " +
                                 std::to_string(SourceLineNumber({curNode, curLine})));
    StatusBar1.Panels(4).SetText(insertMode == 1 ? "Insert" : "Overwrite");
    StatusBar1.Panels(5).SetText(EncodingName(document.encoding));
    ToggleCaret();
}

TRect TForm1::CaretBounds() const
{
    const int x0 = cursorCol * charWidth + 1;
    const int y0 = (cursorRow - topRow) * rowHeight + 33;
    return Rect(x0, y0 + 1, x0 + 2, y0 + 17);
}

void TForm1::ShowStatusMessage(const std::string& message)
{
    statusMessage = message;
    StatusBar1.Panels(0).SetText(message, true);
}

void TForm1::ToggleCaret()
{
    if (cursorRow < topRow || cursorRow > bottomRow || cursorCol < 0 ||
        cursorCol > colCapacity) {
        // A cursor that moved out of view without a redraw would otherwise leave its last
        // caret behind on the picture.
        if (caretShown == 1)
            RestoreCaretPixels();
        caretShown = 0;
        return;
    }
    if (caretShown == 0) {
        // A bar over the left edge of the cursor's character cell.
        TCanvas& image = Image1.Canvas;
        const int x0 = cursorCol * charWidth + 1;
        const int y0 = (cursorRow - topRow) * rowHeight + 33;
        for (int k = 1; k <= 16; ++k) {
            for (int j = 0; j <= 1; ++j) {
                caretSave[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(j)] =
                    image.Pixels(x0 + j, y0 + k);
                image.Pixels(x0 + j, y0 + k) = clBlack;
                Canvas.Pixels(x0 + j, y0 + k) = clBlack;
            }
        }
        caretShown = 1;
    } else {
        RestoreCaretPixels();
        caretShown = 0;
    }
    caretRow = cursorRow;
    caretCol = cursorCol;
}

void TForm1::RestoreCaretPixels()
{
    TCanvas& image = Image1.Canvas;
    const int x0 = caretCol * charWidth + 1;
    const int y0 = (caretRow - topRow) * rowHeight + 33;
    for (int k = 1; k <= 16; ++k) {
        for (int j = 0; j <= 1; ++j) {
            const TColor saved =
                caretSave[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(j)];
            image.Pixels(x0 + j, y0 + k) = saved;
            Canvas.Pixels(x0 + j, y0 + k) = saved;
        }
    }
}

void TForm1::RefreshCaret()
{
    // After a redraw the caret is already gone; otherwise the first call erases it.
    if (caretShown == 1)
        UpdateStatusAndCaret();
    UpdateStatusAndCaret();
}

}  // namespace quillet
