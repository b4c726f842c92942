#include "view/colors.h"
#include "view/form1.h"

#include "model/encoding.h"

#include <algorithm>
#include <unordered_set>

namespace quillet {

int TForm1::BaseX(int level) const
{
    return charWidth * 2 * (level - 1) + 2 - charWidth * scrollCol;
}

void TForm1::DrawView()
{
    if (viewReady == 0)
        return;
    caretShown = 0;  // the redraw wipes it
    TCanvas& canvas = Image1.Canvas;
    canvas.Brush.Color = clWhite;
    canvas.FillRect(Rect(1, 33, drawRight, drawBottom));

    penY = 33;
    LinePos pos = topPos;
    rowCount = 0;
    // An edit may have moved marked lines to other blocks.
    if (!problemMarks.empty())
        problemIndex = MarkIndex(problemMarks);
    // The selected blocks, to highlight their rows.
    std::unordered_set<const Node*> selected;
    Node* first = nullptr;
    Node* last = nullptr;
    int count = 0;
    if (SelectedBlocks(first, last, count)) {
        for (Node* node = first;; node = node->next) {
            selected.insert(node);
            if (node == last)
                break;
        }
    }
    // With syntax colours: the source's state at the start of the next row, while the rows
    // follow the source (a collapsed block breaks the run).
    LexState lexical;
    LinePos carried;
    // One row more than fits is drawn when there is one: its guides reach up into the last
    // visible row, so that guide lines run on to the bottom edge. It does not count.
    const int tableEnd = static_cast<int>(rowTable.size()) - 1;
    while (!pos.IsNull() && rowCount < rowCapacity + 1 && rowCount < tableEnd) {
        ++rowCount;
        rowTable[rowCount] = pos;
        rowSelected = 0;
        if (!selected.empty()) {
            const Node* block = pos.node;
            while (block->level > first->level)
                block = block->parent;
            rowSelected = selected.count(block) != 0 ? 1 : 0;
        }
        if (syntaxColours == 1)
            ClassifyRow(pos, lexical, carried);
        DrawRow(pos.node, pos.line);
        DrawProblemSign(pos);
        pos = NextRow(pos);
        if (pos.IsNull())
            break;
        penY += rowHeight;
    }
    // Entries past the rows drawn would name blocks of an earlier draw, perhaps deleted since.
    std::fill(rowTable.begin() + rowCount + 1, rowTable.end(), LinePos{});
    if (rowCount == rowCapacity + 1)
        --rowCount;
    bottomPos = rowTable[rowCount];
    bottomRow = topRow + rowCount - 1;

    ScrollBar1.SetMax(CountRows(document.root) - 1);
    ScrollBar1.SetPosition(topRow);
    // Whatever changed the horizontal offset redraws: the bar shows it from here.
    ScrollBar2.SetPosition(scrollCol);

    const TRect area = Rect(0, 33, drawRight, drawBottom);
    Canvas.CopyRect(area, canvas, area);
}

namespace {

// A hidden body of up to this many source lines is read through: about what asking for the
// state after it would read.
constexpr int HiddenLinesReadThrough = 64;

}  // namespace

void TForm1::ClassifyRow(LinePos pos, LexState& state, LinePos& carried)
{
    if (pos != carried)
        state = lexicalStates.At(document.root, pos);
    rowClasses.resize(pos.line->text.size());
    const LexState atEnd = ColourSourceLine(pos, state, rowClasses.data());
    state = StateAtNextSourceLine(pos, atEnd);
    carried = NextSourceLine(pos);
    // A short hidden body is read through rather than asked for after it: screens of
    // collapsed blocks would otherwise ask once for each.
    Node& node = *pos.node;
    if (node.state == StateCollapsed && pos.line == node.strings.last &&
        CountSourceLines(node) <= HiddenLinesReadThrough) {
        const LinePos after = NextRow(pos);
        while (!carried.IsNull() && carried != after) {
            state = StateAtNextSourceLine(carried, ColourSourceLine(carried, state, nullptr));
            carried = NextSourceLine(carried);
        }
    }
}

void TForm1::SourceChanging()
{
    // Nothing learnt (the colours are off), nothing to forget.
    if (curNode == nullptr || !lexicalStates.Learnt())
        return;
    // An edit changes the cursor's block and what follows it, joins a line to the row above,
    // and may take the cursor's block into its parent; a block command takes the selection.
    Node* from = curNode->level > 1 ? static_cast<Node*>(curNode->parent) : curNode;
    lexicalStates.Changing({from, from->strings.first});
    const LinePos above = PrevRow({curNode, curLine});
    if (!above.IsNull())
        lexicalStates.Changing(above);
    Node* first = nullptr;
    Node* last = nullptr;
    int count = 0;
    if (SelectedBlocks(first, last, count))
        lexicalStates.Changing({first, first->strings.first});
}

void TForm1::DrawRow(Node* node, StringOfNode* line)
{
    const int level = node->level;
    const int own = node->colorIndex;
    const int parent = node->parent->colorIndex;
    const bool first = line == node->strings.first;

    penX = BaseX(level);
    TCanvas& canvas = Image1.Canvas;
    const TColor background = rowSelected == 1 ? SelectionColor : clWhite;
    if (rowSelected == 1) {
        canvas.Brush.Color = SelectionColor;
        canvas.FillRect(Rect(1, penY, drawRight, std::min(penY + rowHeight, drawBottom)));
    }
    if (showSeparators == 1 && first) {
        if (level > 1) {
            // Below level 1 the separator starts where the text starts.
            penX += 4 * charWidth;
            DrawSeparator();
            penX -= 4 * charWidth;
        } else {
            DrawSeparator();
        }
    }

    if (first) {
        if (node->state == StateExpanded)
            DrawOpenMarker(own, parent);
        else if (node->state == StateCollapsed)
            DrawClosedMarker(own, parent);
        else if (level > 1)
            DrawLeafConnector(parent);
    } else if (node->state == StateExpanded) {
        // The block's own guide runs on from its marker down to its sub-blocks.
        if (level > 1)
            DrawGuide(parent);
        penX += 2 * charWidth;
        DrawGuide(own);
    } else if (level > 1) {
        DrawGuide(parent);
    }

    for (const Node* ancestor = node->parent; ancestor->level >= 2; ancestor = ancestor->parent) {
        penX = BaseX(ancestor->level);
        // Shallower guides lie further left: once one is off the bitmap, all the rest are.
        if (penX + 5 < 0)
            break;
        DrawGuide(ancestor->parent->colorIndex);
    }

    const int textX = charWidth * (TextColumn(*node) - scrollCol) + 2;
    penX = textX;
    canvas.Brush.Color = background;
    const Encoding encoding = document.encoding;
    const std::string_view text = line->text;
    const bool coloured = syntaxColours == 1;
    int cells = 0;
    for (size_t at = 0; at < text.size();) {
        // Cells further right would all fall off the bitmap; they still count.
        if (penX >= canvas.Width()) {
            // Tab stops count from the start of the line.
            cells = Cells(encoding, text);
            break;
        }
        if (coloured)
            canvas.Font.Color = SyntaxColor(rowClasses[at]);
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte == '\t') {
            // A tab that a literal keeps shows as blanks up to the next tab stop.
            const int width = CellWidthAt(U'\t', cells);
            for (int blank = 0; blank < width; ++blank)
                canvas.DrawCharacter(penX + charWidth * blank, penY + 1, U' ');
            ++at;
            cells += width;
            penX += charWidth * width;
            continue;
        }
        if (byte < 0x80) {
            canvas.DrawCharacter(penX, penY + 1, byte);
            ++at;
            ++cells;
            penX += charWidth;
            continue;
        }
        const Character character = CharacterAt(encoding, text, at);
        const int width = CellWidth(character.code);
        canvas.DrawCharacter(penX, penY + 1, character.code, width);
        at += static_cast<size_t>(character.bytes);
        cells += width;
        penX += charWidth * width;
    }
    penX = textX + charWidth * cells;
    if (foundLength > 0 && line == foundPos.line && node == foundPos.node)
        DrawFoundMatch(*line, textX);
    if (coloured)
        canvas.Font.Color = clWindowText;
}

void TForm1::DrawFoundMatch(const StringOfNode& line, int textX)
{
    // The match's characters again, on the highlight: foundAt and foundLength are bytes of
    // the text, drawn in the cells that their characters take.
    TCanvas& canvas = Image1.Canvas;
    canvas.Brush.Color = FoundMatchColor;
    const Encoding encoding = document.encoding;
    const std::string_view text = line.text;
    const size_t end = std::min(static_cast<size_t>(foundAt + foundLength), text.size());
    size_t at = static_cast<size_t>(std::max(foundAt, 0));
    int cell = CellOfByte(encoding, text, at);
    int x = textX + charWidth * cell;
    while (at < end && x < canvas.Width()) {
        if (syntaxColours == 1)
            canvas.Font.Color = SyntaxColor(rowClasses[at]);
        const Character character = CharacterAt(encoding, text, at);
        const int width = CellWidthAt(character.code, cell);
        if (x + charWidth * width > 0 && character.code == U'\t') {
            for (int blank = 0; blank < width; ++blank)
                canvas.DrawCharacter(x + charWidth * blank, penY + 1, U' ');
        } else if (x + charWidth * width > 0) {
            canvas.DrawCharacter(x, penY + 1, character.code, width);
        }
        cell += width;
        at += static_cast<size_t>(character.bytes);
        x += charWidth * width;
    }
    canvas.Brush.Color = clWhite;
}

// A vertical guide piece at penX + 5 down to `endY`. It starts high enough to meet the piece
// of the row above, unless a marker box or an open folder's bottom line lies there.
void TForm1::GuideSegment(TColor color, int endY)
{
    TCanvas& canvas = Image1.Canvas;
    const int x = penX + 5;
    // Off the bitmap nothing would be drawn; deep trees have many such guides.
    if (x < 0 || x >= canvas.Width())
        return;
    // The background is white, or the highlight of a selected row.
    const TColor above = canvas.Pixels(x, penY - 5);
    const int startY = above == clWhite || above == SelectionColor ? penY - 8 : penY - 4;
    for (int y = startY; y <= endY; ++y)
        canvas.Pixels(x, y) = color;
}

void TForm1::DrawGuide(int colorIndex)
{
    GuideSegment(IndexColor(colorIndex), penY + 9);
}

void TForm1::DrawLeafConnector(int parentIndex)
{
    TCanvas& canvas = Image1.Canvas;
    const TColor p = IndexColor(parentIndex);
    const int x = penX;
    const int y = penY;
    GuideSegment(p, y + 9);
    for (int i = x + 6; i <= x + 29; ++i)
        canvas.Pixels(i, y + 9) = p;
    for (int row = y + 8; row <= y + 10; ++row) {
        for (int i = x + 19; i <= x + 23; ++i)
            canvas.Pixels(i, row) = p;
    }
}

namespace {

void HorizontalRun(TCanvas& canvas, int fromX, int toX, int y, TColor color)
{
    for (int x = fromX; x <= toX; ++x)
        canvas.Pixels(x, y) = color;
}

}  // namespace

void TForm1::DrawOpenMarker(int ownIndex, int parentIndex)
{
    TCanvas& canvas = Image1.Canvas;
    const TColor p = IndexColor(parentIndex);
    const TColor c = IndexColor(ownIndex);
    const TColor d = IndexDarkColor(ownIndex);
    const TColor k = clBlack;
    const int x = penX;
    const int y = penY;
    auto pixel = [&](int dx, int dy, TColor color) { canvas.Pixels(x + dx, y + dy) = color; };
    auto moveTo = [&](int dx, int dy) { canvas.MoveTo(x + dx, y + dy); };
    auto lineTo = [&](int dx, int dy) { canvas.LineTo(x + dx, y + dy); };

    if (parentIndex >= 1 && parentIndex < 50)
        GuideSegment(p, y + 4);
    canvas.Brush.Color = p;
    canvas.FrameRect(Rect(x + 1, y + 5, x + 10, y + 14));
    HorizontalRun(canvas, x + 3, x + 7, y + 9, c);   // minus
    HorizontalRun(canvas, x + 10, x + 14, y + 9, c);  // stub to the folder

    // The open folder.
    canvas.Pen.Color = k;
    moveTo(17, 14);
    lineTo(29, 14);
    lineTo(29, 4);
    canvas.Brush.Color = c;
    canvas.FillRect(Rect(x + 16, y + 4, x + 28, y + 13));
    canvas.Pen.Color = d;
    moveTo(16, 13);
    lineTo(28, 13);
    lineTo(28, 4);
    lineTo(22, 4);
    moveTo(17, 2);
    lineTo(22, 2);
    moveTo(14, 7);
    lineTo(27, 7);
    moveTo(15, 4);
    lineTo(15, 12);
    pixel(14, 8, d);
    pixel(14, 9, d);
    pixel(16, 12, d);
    pixel(16, 13, d);
    pixel(22, 3, d);
    pixel(16, 3, d);
    pixel(28, 13, k);
    pixel(28, 12, k);
    pixel(27, 11, k);
    pixel(27, 10, k);
    pixel(26, 9, k);
    pixel(26, 8, k);
    canvas.Pen.Color = c;
    moveTo(27, 5);
    lineTo(22, 5);
    moveTo(21, 3);
    lineTo(16, 3);
    pixel(22, 4, c);
    pixel(16, 4, c);
    pixel(16, 5, c);
    pixel(16, 6, c);
    pixel(16, 10, c);
    pixel(16, 11, c);
    pixel(15, 8, c);
    pixel(15, 9, c);
}

void TForm1::DrawClosedMarker(int ownIndex, int parentIndex)
{
    TCanvas& canvas = Image1.Canvas;
    const TColor p = IndexColor(parentIndex);
    const TColor c = IndexColor(ownIndex);
    const TColor d = IndexDarkColor(ownIndex);
    const TColor k = clBlack;
    const int x = penX;
    const int y = penY;
    auto pixel = [&](int dx, int dy, TColor color) { canvas.Pixels(x + dx, y + dy) = color; };
    auto moveTo = [&](int dx, int dy) { canvas.MoveTo(x + dx, y + dy); };
    auto lineTo = [&](int dx, int dy) { canvas.LineTo(x + dx, y + dy); };

    if (parentIndex >= 1 && parentIndex < 50)
        GuideSegment(p, y + 4);
    canvas.Brush.Color = p;
    canvas.FrameRect(Rect(x + 1, y + 5, x + 10, y + 14));
    for (int row = y + 7; row <= y + 11; ++row)  // plus
        canvas.Pixels(x + 5, row) = c;
    HorizontalRun(canvas, x + 3, x + 7, y + 9, c);
    HorizontalRun(canvas, x + 10, x + 14, y + 9, c);  // stub to the folder

    // The closed folder.
    canvas.Pen.Color = k;
    moveTo(16, 14);
    lineTo(29, 14);
    lineTo(29, 4);
    canvas.Brush.Color = c;
    canvas.FillRect(Rect(x + 16, y + 5, x + 28, y + 13));
    canvas.Brush.Color = d;
    canvas.FrameRect(Rect(x + 15, y + 4, x + 29, y + 14));
    pixel(22, 2, k);
    pixel(23, 3, k);
    pixel(20, 3, c);
    pixel(21, 3, c);
    pixel(17, 3, c);
    pixel(18, 3, c);
    pixel(19, 3, c);
    pixel(22, 3, d);
    pixel(16, 3, d);
    canvas.Pen.Color = c;
    moveTo(16, 12);
    lineTo(16, 5);
    lineTo(28, 5);
    canvas.Pen.Color = d;
    moveTo(17, 2);
    lineTo(22, 2);
}

void TForm1::DrawSeparator()
{
    TCanvas& canvas = Image1.Canvas;
    int x = penX;
    if (x < 0)
        x += (-x + 1) / 2 * 2;  // the dots left of the bitmap, keeping their spacing
    for (; x <= drawRight; x += 2)
        canvas.Pixels(x, penY) = SeparatorColor;
}

void TForm1::FormPaint()
{
    const TRect area = Rect(0, 32, Width() - 8, Height() - 67);
    Canvas.CopyRect(area, Image1.Canvas, area);
}

}  // namespace quillet
