#include "view/colors.h"
#include "view/form1.h"
#include "view_fixture.h"

#include "model/encoding.h"
#include "model/tree_check.h"
#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

// `rows` top-level one-line blocks "r1", "r2", ...
std::string FlatDocument(int rows)
{
    std::string text;
    for (int i = 1; i <= rows; ++i)
        text += "Plain leaf \"r" + std::to_string(i) + "\"\n";
    return text;
}

struct DrawViewTest : ::testing::Test {
    TForm1 form;

    void Load(const std::string& text, int rows = 7, int columns = 40)
    {
        testing::ShowTree(form, text, rows, columns);
    }

    // The row of the view at absolute number `row`, by walking from the document's start.
    LinePos Row(int row)
    {
        LinePos pos{&form.document.root, form.document.root.strings.first};
        for (int i = 0; i < row; ++i)
            pos = NextRow(pos);
        return pos;
    }

    bool RowHasInk(int viewRow)
    {
        const TCanvas& canvas = form.Image1.Canvas;
        const int top = 33 + (viewRow - 1) * 18;
        for (int y = top; y < top + 18; ++y)
            for (int x = 1; x < form.drawRight; ++x)
                if (canvas.Pixels(x, y) != clWhite)
                    return true;
        return false;
    }
};

struct FitCase {
    const char* name;
    int documentRows;
    int topRow;
    int rowCount;
    bool extraRowDrawn;
};

TEST_F(DrawViewTest, CountsTheFullyVisibleRowsAndDrawsOneMoreWhenThereIsOne)
{
    const FitCase cases[] = {
        {"short document", 3, 1, 3, false},
        {"exact fit", 7, 1, 7, false},
        {"one row more than fits", 8, 1, 7, true},
        {"long document", 30, 1, 7, true},
        {"scrolled to an exact fit", 12, 6, 7, false},
        {"scrolled to the last row", 12, 12, 1, false},
    };
    for (const FitCase& fit : cases) {
        SCOPED_TRACE(fit.name);
        TForm1 fresh;
        testing::ShowTree(fresh, FlatDocument(fit.documentRows), 7, 40);
        LinePos top{fresh.document.root.firstSub, fresh.document.root.firstSub->strings.first};
        for (int i = 1; i < fit.topRow; ++i)
            top = NextRow(top);
        fresh.topPos = top;
        fresh.topRow = fit.topRow;
        fresh.caretShown = 1;
        // Entries past the rows drawn keep what an earlier draw left there; start from an
        // empty table to see what this one writes.
        fresh.rowTable.fill({});
        fresh.DrawView();

        EXPECT_EQ(fresh.rowCount, fit.rowCount);
        EXPECT_EQ(fresh.bottomRow, fit.topRow + fit.rowCount - 1);
        EXPECT_EQ(fresh.bottomPos.line->text, "r" + std::to_string(fresh.bottomRow));
        EXPECT_EQ(fresh.rowTable[1], fresh.topPos);
        EXPECT_EQ(fresh.rowTable[static_cast<unsigned>(fresh.rowCount)], fresh.bottomPos);
        EXPECT_TRUE(fresh.rowTable[0].IsNull());
        const LinePos extra = fresh.rowTable[static_cast<unsigned>(fresh.rowCount + 1)];
        EXPECT_EQ(!extra.IsNull(), fit.extraRowDrawn);
        if (fit.extraRowDrawn) {
            EXPECT_EQ(extra.line->text, "r" + std::to_string(fresh.bottomRow + 1));
        }
        EXPECT_EQ(fresh.ScrollBar1.Max(), fit.documentRows);
        EXPECT_EQ(fresh.ScrollBar1.Position(), fit.topRow);
        EXPECT_EQ(fresh.caretShown, 0);
    }
}

TEST_F(DrawViewTest, ExtraRowIsDrawnBelowTheAreaAndRowsBelowTheDocumentStayWhite)
{
    Load(FlatDocument(9));
    form.DrawView();
    EXPECT_TRUE(RowHasInk(8));   // below drawBottom, under the horizontal scroll bar
    EXPECT_FALSE(RowHasInk(9));  // never drawn

    TForm1 shorter;
    testing::ShowTree(shorter, FlatDocument(3), 7, 40);
    shorter.DrawView();
    for (int y = 33 + 3 * 18; y < shorter.drawBottom; ++y)
        for (int x = 1; x < shorter.drawRight; ++x)
            ASSERT_EQ(shorter.Image1.Canvas.Pixels(x, y), clWhite) << x << "," << y;
}

TEST_F(DrawViewTest, BeforeTheFirstResizeNoRowIsVisible)
{
    Load(FlatDocument(3));
    form.rowCapacity = 0;
    form.drawRight = 0;
    form.drawBottom = 0;
    form.DrawView();
    EXPECT_EQ(form.rowCount, 0);
    EXPECT_TRUE(form.bottomPos.IsNull());
    EXPECT_EQ(form.bottomRow, form.topRow - 1);
    EXPECT_EQ(form.rowTable[1], form.topPos);
}

TEST_F(DrawViewTest, DoesNothingWhileTheViewIsNotReady)
{
    Load(FlatDocument(3));
    const LinePos firstRow = form.topPos;
    const auto before = testing::Picture(form.Image1.Canvas, 0, 32, 100, 80, {});
    form.viewReady = 0;
    form.topPos = NextRow(form.topPos);
    form.topRow = 2;
    form.caretShown = 1;
    form.DrawView();
    EXPECT_EQ(form.rowCount, 3);
    EXPECT_EQ(form.rowTable[1], firstRow);
    EXPECT_EQ(form.caretShown, 1);
    EXPECT_EQ(testing::Picture(form.Image1.Canvas, 0, 32, 100, 80, {}), before);
}

TEST_F(DrawViewTest, CopiesTheDrawingAreaToTheWindowAndPaintCopiesTheWholeClientPart)
{
    Load(FlatDocument(10));
    form.DrawView();
    const TCanvas& image = form.Image1.Canvas;
    const TCanvas& window = form.Canvas;
    int differences = 0;
    for (int y = 33; y < form.drawBottom; ++y)
        for (int x = 0; x < form.drawRight; ++x)
            differences += image.Pixels(x, y) != window.Pixels(x, y);
    EXPECT_EQ(differences, 0);
    // The top frame line and the extra row are not part of the drawing area.
    EXPECT_EQ(window.Pixels(5, 32), clBtnFace);
    EXPECT_EQ(image.Pixels(5, 32), clGray);

    form.FormPaint();
    differences = 0;
    for (int y = 32; y < form.Height() - 67; ++y)
        for (int x = 0; x < form.Width() - 8; ++x)
            differences += image.Pixels(x, y) != window.Pixels(x, y);
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(window.Pixels(form.Width() - 8, 40), clBtnFace);
}

TEST_F(DrawViewTest, LeavesTheGreyFrameLineAtTheLeftEdge)
{
    Load("Plain closed \"f()\"\n  Plain leaf \"x;\"\nPlain leaf \"y;\"\n");
    form.DrawView();
    for (int y = 33; y < form.drawBottom; ++y)
        ASSERT_EQ(form.Image1.Canvas.Pixels(0, y), clGray) << y;
}

TEST_F(DrawViewTest, PlacesTextAtTheTextColumnOfEachBlock)
{
    // Top-level leaf: text from column 0; top-level block with sub-blocks: box in columns 0
    // and 1, text from column 4; a level-2 block: text from column 6.
    Load("Plain leaf \"a\"\nPlain open \"b\"\n  Plain leaf \"c\"\n");
    form.showSeparators = 0;
    form.DrawView();
    const TCanvas& canvas = form.Image1.Canvas;
    auto cellHasInk = [&](int viewRow, int column) {
        const int top = 33 + (viewRow - 1) * 18 + 1;
        for (int y = top; y < top + 16; ++y)
            for (int x = 2 + 8 * column; x < 10 + 8 * column; ++x)
                if (canvas.Pixels(x, y) != clWhite)
                    return true;
        return false;
    };
    EXPECT_TRUE(cellHasInk(1, 0));
    EXPECT_FALSE(cellHasInk(1, 1));
    EXPECT_TRUE(cellHasInk(2, 4));
    EXPECT_EQ(canvas.Pixels(3, 33 + 18 + 5), clBlack);  // the box's corner
    EXPECT_TRUE(cellHasInk(3, 6));
    EXPECT_FALSE(cellHasInk(3, 7));
}

TEST_F(DrawViewTest, SeparatorsStartAtTheTextBelowTopLevel)
{
    Load("Plain open \"b\" \"b2\"\n  Plain leaf \"c\"\n");
    form.DrawView();
    const TCanvas& canvas = form.Image1.Canvas;
    const int drawRight = form.drawRight;
    auto dots = [&](int y, int from) {
        int count = 0;
        for (int x = from; x <= drawRight; x += 2)
            count += canvas.Pixels(x, y) == SeparatorColor;
        return count;
    };
    EXPECT_EQ(dots(33, 2), (drawRight - 2) / 2 + 1);           // level 1 from its base x
    EXPECT_EQ(dots(33 + 18, 2), 0);                             // not above a second line
    EXPECT_EQ(canvas.Pixels(16 + 2 + 30, 33 + 36), clWhite);    // level 2 ...
    EXPECT_EQ(dots(33 + 36, 16 + 2 + 32), (drawRight - 50) / 2 + 1);  // ... from its text

    // The last dot lies on drawRight, just outside the area that the next redraw whitens.
    form.showSeparators = 0;
    form.DrawView();
    EXPECT_EQ(dots(33, 2) - (canvas.Pixels(drawRight, 33) == SeparatorColor), 0);
}

TEST_F(DrawViewTest, GuidesRunUnbrokenFromAMarkerDownToTheLastSubBlock)
{
    Load("Plain open \"f()\" \"  more\"\n"   // rows 1 and 2
         "  Plain leaf \"a;\"\n"             // row 3
         "  If open \"if (x)\"\n"            // row 4
         "    Plain leaf \"b;\" \"b2;\"\n"   // rows 5 and 6
         "  Plain leaf \"c;\"\n"             // row 7
         "Plain leaf \"d;\"\n", 12, 40);     // row 8
    form.DrawView();
    const TCanvas& canvas = form.Image1.Canvas;
    auto top = [](int row) { return 33 + (row - 1) * 18; };
    auto expectColumn = [&](int x, int from, int to, TColor color) {
        for (int y = from; y <= to; ++y)
            ASSERT_EQ(canvas.Pixels(x, y), color) << "x " << x << " y " << y;
    };
    // The guide of f()'s sub-blocks at x = 23 starts under its folder and ends at the
    // branch of "c;". It passes through the box of "if (x)", whose edges have its colour.
    Node* f = form.document.root.firstSub;
    const TColor fColor = IndexColor(f->colorIndex);
    expectColumn(23, top(1) + 14, top(4) + 5, fColor);
    expectColumn(23, top(4) + 13, top(7) + 9, fColor);
    EXPECT_EQ(canvas.Pixels(23, top(7) + 10), clWhite);
    // The guide of the "if" block's sub-blocks at x = 39, from under its folder to "b2;".
    Node* ifBlock = f->firstSub->next;
    expectColumn(39, top(4) + 14, top(6) + 9, IndexColor(ifBlock->colorIndex));
    EXPECT_EQ(canvas.Pixels(39, top(6) + 10), clWhite);
}

TEST_F(DrawViewTest, ScrolledColumnsMoveEverythingLeft)
{
    Load("Plain open \"f()\"\n  Plain leaf \"abcdef\"\n");
    auto pixels = [&](int left) {
        std::vector<TColor> colors;
        for (int y = 33; y < 33 + 36; ++y)
            for (int x = left; x < left + 100; ++x)
                colors.push_back(form.Image1.Canvas.Pixels(x, y));
        return colors;
    };
    form.DrawView();
    const std::vector<TColor> unscrolled = pixels(2 + 24);
    form.scrollCol = 3;
    form.DrawView();
    EXPECT_EQ(pixels(2), unscrolled);
}

TEST_F(DrawViewTest, DrawsTheBottomOfAVeryDeepChain)
{
    Load("Plain leaf \"top\"\nPlain leaf \"after\"\n", 7, 40);
    const int depth = 50000;
    Node* node = form.document.root.firstSub;
    for (int level = 2; level <= depth; ++level) {
        node->AddAfterSubNode();
        node->SetState(StateExpanded);
        node = node->curSub;
    }
    form.topPos = {node, node->strings.first};
    form.topRow = depth;
    form.scrollCol = 2 * depth - 30;  // the deepest block's text near the left edge
    form.DrawView();
    EXPECT_EQ(form.rowCount, 2);
    EXPECT_EQ(form.bottomPos.line->text, "after");
    EXPECT_EQ(form.ScrollBar1.Max(), depth + 1);
    // The deepest block's connector and the guides of its nearest ancestors are on screen.
    const int connectorX = 8 * 2 * (depth - 1) + 2 - 8 * form.scrollCol;
    EXPECT_EQ(form.Image1.Canvas.Pixels(connectorX + 20, 33 + 9),
              IndexColor(node->parent->colorIndex));
    EXPECT_EQ(form.Image1.Canvas.Pixels(connectorX + 5 - 16, 33 + 9),
              IndexColor(node->parent->parent->colorIndex));
}

// The pixels of view row `viewRow`, cells `first` to `first + count - 1`.
std::vector<TColor> Cells(const TForm1& form, int viewRow, int first, int count)
{
    std::vector<TColor> pixels;
    const int top = 33 + (viewRow - 1) * 18;
    for (int y = top; y < top + 18; ++y)
        for (int x = 2 + 8 * first; x < 2 + 8 * (first + count); ++x)
            pixels.push_back(form.Image1.Canvas.Pixels(x, y));
    return pixels;
}

TEST_F(DrawViewTest, ACharacterOfManyBytesTakesItsCellsAndTheNextStartsAfterThem)
{
    // Row 1: a wide character, then x. Row 2: three blanks, then x. Row 3: a pound sign (2
    // bytes), a clef (4 bytes), then x. Row 4: one blank and a clef.
    Load("Plain leaf \"\u4E2Dx\"\nPlain leaf \"  x\"\nPlain leaf \"\u00A3\U0001D11Ex\"\n"
         "Plain leaf \" \U0001D11E\"\n");
    ASSERT_EQ(form.document.encoding, Encoding::Utf8);
    // The x stands in cell 2 of rows 1 to 3, drawn alike.
    EXPECT_EQ(Cells(form, 1, 2, 1), Cells(form, 2, 2, 1));
    EXPECT_EQ(Cells(form, 3, 2, 1), Cells(form, 2, 2, 1));
    // The wide character has ink in both of its cells; the clef is the same in either place.
    EXPECT_NE(Cells(form, 1, 0, 1), Cells(form, 2, 0, 1));
    EXPECT_NE(Cells(form, 1, 1, 1), Cells(form, 2, 1, 1));
    EXPECT_EQ(Cells(form, 3, 1, 1), Cells(form, 4, 1, 1));
    // Nothing right of the x.
    EXPECT_EQ(Cells(form, 1, 3, 4), Cells(form, 2, 3, 4));
    EXPECT_EQ(form.penX, 2 + 8 * 2);  // after the last row's text: two cells
}

TEST_F(DrawViewTest, AWindows1251DocumentDrawsEachByteAsItsCharacter)
{
    // The same letter, Zhe, as one Windows-1251 byte and as two bytes of UTF-8.
    Load("Plain leaf \"\xC6x\"\n");
    form.document.encoding = Encoding::Windows1251;
    form.DrawView();
    const std::vector<TColor> cp1251 = Cells(form, 1, 0, 2);
    Load("Plain leaf \"\u0416x\"\n");
    form.document.encoding = Encoding::Utf8;
    form.DrawView();
    EXPECT_EQ(Cells(form, 1, 0, 2), cp1251);
}

}  // namespace
}  // namespace quillet
