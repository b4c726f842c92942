/*
 * Tests TCanvas by the pixels it leaves behind: points, lines, rectangles, characters, text,
 * copies and change reports. A new canvas is white, so the helpers find what was drawn by looking
 * for pixels that are not white, as a list of points, as rows of characters or as a count, while
 * Picture keeps all colours for comparing whole bitmaps. Rectangles leave out their right and
 * bottom edges, and a line leaves out its end point.
 */
#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quillet {
namespace {

// Coordinates of every pixel that is not white.
std::vector<TPoint> Marked(const TCanvas& canvas)
{
    // Points are collected row by row from the top, each row from the left. Expected lists have to
    // be in that order, as vectors compare element by element.
    std::vector<TPoint> points;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            if (canvas.Pixels(x, y) != clWhite)
                points.push_back({x, y});
        }
    }
    return points;
}

TEST(Canvas, StartsWhiteAndKeepsColoursPackedBlueGreenRed)
{
    TCanvas canvas(4, 3);
    EXPECT_TRUE(Marked(canvas).empty());
    // Red sits in the lowest byte: 0x12, 0x34 and 0x56 pack to 0x563412.
    canvas.Pixels(1, 2) = RGB(0x12, 0x34, 0x56);
    EXPECT_EQ(canvas.Pixels(1, 2), TColor(0x563412));
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), TColor(0x563412));
    // The const reference selects the read access for constant canvases, which must agree with the
    // writable one.
    const TCanvas& constant = canvas;
    EXPECT_EQ(constant.Pixels(1, 2), TColor(0x563412));
}

TEST(Canvas, IgnoresPointsOutsideTheBitmap)
{
    TCanvas canvas(5, 4);
    // The bitmap is 5 by 4, so x = 5 and y = 4 are the first coordinates past it; the others lie
    // before it or far off.
    const TPoint outside[] = {{-1, 0}, {0, -1}, {5, 0}, {0, 4}, {-100, 2}, {2, 1000}};
    for (TPoint point : outside) {
        canvas.Pixels(point.X, point.Y) = clBlack;
        EXPECT_EQ(canvas.Pixels(point.X, point.Y), InvalidColor);
    }
    canvas.Pen.Color = clBlack;
    // The line runs at x = -3, the filled rectangle ends before x = 0, and the frame starts at x =
    // 5, the width. None of them reaches a pixel of the bitmap.
    canvas.MoveTo(-3, -3);
    canvas.LineTo(-3, 10);
    canvas.Brush.Color = clBlack;
    canvas.FillRect(Rect(-5, -5, 0, 10));
    canvas.FrameRect(Rect(5, 0, 9, 4));
    EXPECT_TRUE(Marked(canvas).empty());
}

// The drawn points are listed in the direction of the line, starting at from.
struct LineCase {
    TPoint from;
    TPoint to;
    std::vector<TPoint> drawn;
};

TEST(Canvas, LineToStopsShortOfItsEndPointWhichBecomesCurrent)
{
    // The last case has equal ends: its single point is the end point, which is left out, so
    // nothing is drawn.
    const LineCase cases[] = {
        {{1, 2}, {5, 2}, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
        {{3, 6}, {3, 3}, {{3, 6}, {3, 5}, {3, 4}}},  // upwards
        {{5, 1}, {2, 1}, {{5, 1}, {4, 1}, {3, 1}}},  // leftwards
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {{2, 2}, {2, 2}, {}},
    };
    for (const LineCase& line : cases) {
        TCanvas canvas(8, 8);
        canvas.Pen.Color = clBlack;
        canvas.MoveTo(line.from.X, line.from.Y);
        canvas.LineTo(line.to.X, line.to.Y);
        std::vector<TPoint> marked = Marked(canvas);
        std::vector<TPoint> expected = line.drawn;
        // Sorts by row, then column, to match the order of Marked. The upward line (3,6), (3,5),
        // (3,4) is compared as (3,4), (3,5), (3,6).
        auto order = [](TPoint a, TPoint b) { return a.Y != b.Y ? a.Y < b.Y : a.X < b.X; };
        std::sort(expected.begin(), expected.end(), order);
        EXPECT_EQ(marked, expected) << line.from.X << "," << line.from.Y;
        EXPECT_EQ(canvas.PenPos(), line.to);
    }
}

TEST(Canvas, ConsecutiveLinesMeetWithoutGaps)
{
    TCanvas canvas(6, 6);
    canvas.Pen.Color = clBlack;
    canvas.MoveTo(1, 4);
    // This line covers x 1 to 3 and leaves out the corner (4,4). The next line starts there and
    // draws it, then stops short of (4,1).
    canvas.LineTo(4, 4);
    canvas.LineTo(4, 1);
    EXPECT_EQ(Marked(canvas),
              (std::vector<TPoint>{{4, 2}, {4, 3}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
}

std::vector<std::string> Rows(const TCanvas& canvas)
{
    std::vector<std::string> rows;
    for (int y = 0; y < canvas.Height(); ++y) {
        std::string row;
        for (int x = 0; x < canvas.Width(); ++x)
            row += canvas.Pixels(x, y) == clWhite ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

TEST(Canvas, FillRectAndFrameRectExcludeRightAndBottom)
{
    TCanvas filled(7, 6);
    filled.Brush.Color = RGB(0, 0, 255);
    // Covers x 1 to 4 and y 1 to 3, four pixels by three.
    filled.FillRect(Rect(1, 1, 5, 4));
    EXPECT_EQ(Rows(filled), (std::vector<std::string>{
                                ".......",
                                ".####..",
                                ".####..",
                                ".####..",
                                ".......",
                                ".......",
                            }));
    EXPECT_EQ(filled.Pixels(1, 1), RGB(0, 0, 255));

    TCanvas framed(7, 6);
    framed.Brush.Color = RGB(0, 255, 0);
    // The frame is one pixel thick and takes the brush colour, not the pen's. Its last corner
    // inside is (5,4), one short of the right and bottom given.
    framed.FrameRect(Rect(1, 1, 6, 5));
    EXPECT_EQ(Rows(framed), (std::vector<std::string>{
                                ".......",
                                ".#####.",
                                ".#...#.",
                                ".#...#.",
                                ".#####.",
                                ".......",
                            }));
    EXPECT_EQ(framed.Pixels(5, 4), RGB(0, 255, 0));

    TCanvas empty(4, 4);
    empty.Brush.Color = clBlack;
    // The first rectangle has no width and the second has its right edge left of its left edge;
    // both must draw nothing.
    empty.FillRect(Rect(2, 2, 2, 4));
    empty.FrameRect(Rect(3, 1, 1, 3));
    EXPECT_TRUE(Marked(empty).empty());
}

// Every character, drawn on a grey page, touches exactly its own cells, all of them.
void ExpectOwnCells(TCanvas& canvas, char32_t code, int cells)
{
    // Grey marks what has not been touched. Within the cells the drawing must leave either the
    // yellow brush colour or ink, so any grey pixel left there is one the character skipped.
    canvas.Brush.Color = clGray;
    canvas.FillRect(Rect(0, 0, 40, 40));
    canvas.Brush.Color = RGB(255, 255, 0);
    canvas.DrawCharacter(10, 7, code, cells);
    bool backgroundSeen = false;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            // A cell is 8 by 16 pixels. From (10,7), two cells cover x 10 to 25 and y 7 to 22.
            bool inCell = x >= 10 && x < 10 + 8 * cells && y >= 7 && y < 23;
            TColor color = canvas.Pixels(x, y);
            // A failed ASSERT returns from this helper alone, so the calling loop still goes on to
            // the next character.
            if (!inCell)
                ASSERT_EQ(color, clGray) << "code " << int(code) << " at " << x << "," << y;
            else
                ASSERT_NE(color, clGray) << "code " << int(code) << " at " << x << "," << y;
            // Without this, a character drawn as a solid block of ink would pass.
            backgroundSeen = backgroundSeen || color == RGB(255, 255, 0);
        }
    }
    EXPECT_TRUE(backgroundSeen) << int(code);
    EXPECT_EQ(canvas.PenPos(), (TPoint{10 + 8 * cells, 7}));
}

TEST(Canvas, CharactersFillTheirCellsWithTheBrushAndStayInside)
{
    TCanvas canvas(40, 40);
    // Runs through 0x4FF, which takes in the control characters, Latin, Greek and Cyrillic.
    for (char32_t code = 0; code < 0x500; ++code)
        ExpectOwnCells(canvas, code, 1);
    // Wide characters, a combining mark, a character of the astral planes, one that no font
    // has (a private use character), and what a byte with no character shows.
    const std::pair<char32_t, int> others[] = {
        {0x4E2D, 2}, {0xFF21, 2}, {0x1F600, 2}, {0x0301, 1}, {0x1D11E, 1}, {0xE000, 1},
        {0xFFFD, 1}, {0x2014, 1}, {0x25CC, 1},
    };
    for (const auto& [code, cells] : others)
        ExpectOwnCells(canvas, code, cells);
}

int InkPixels(TCanvas& canvas, const std::string& text)
{
    // The white brush both wipes the canvas and is the background of the text, so the pixels
    // counted below are the glyphs' own. The text stays on the canvas afterwards, which lets
    // callers take its Picture.
    canvas.Brush.Color = clWhite;
    canvas.FillRect(Rect(0, 0, canvas.Width(), canvas.Height()));
    canvas.TextOut(0, 0, text);
    int ink = 0;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x)
            ink += canvas.Pixels(x, y) != clWhite;
    }
    return ink;
}

std::vector<TColor> Picture(const TCanvas& canvas)
{
    std::vector<TColor> pixels;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            pixels.push_back(canvas.Pixels(x, y));
    return pixels;
}

TEST(Canvas, TextIsUtf8AndShowsGlyphs)
{
    TCanvas canvas(8, 16);
    EXPECT_EQ(InkPixels(canvas, " "), 0);
    EXPECT_GT(InkPixels(canvas, "M"), 10);
    // Cyrillic capital A and Latin A share one outline in this font.
    const int latin = InkPixels(canvas, "A");
    // Must be taken before the next InkPixels call, which wipes the canvas.
    const std::vector<TColor> latinPixels = Picture(canvas);
    EXPECT_EQ(InkPixels(canvas, "\u0410"), latin);
    EXPECT_EQ(Picture(canvas), latinPixels);
    // Zhe has no Latin twin, and must not come out blank; nor must Greek, nor a dash.
    for (const char* text : {"\u0416", "\u03A9", "\u2014", "\u00B5"})
        EXPECT_GT(InkPixels(canvas, text), 5) << text;
}

TEST(Canvas, CharactersTheFontLacksComeFromFallbackFontsOrShowABox)
{
    // A CJK character in its two cells: ink in both halves.
    TCanvas wide(16, 16);
    // A glyph drawn into one cell only would leave x 8 to 15 white and fail the count for the
    // right half.
    wide.DrawCharacter(0, 0, 0x4E2D, 2);
    int left = 0;
    int right = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (wide.Pixels(x, y) != clWhite)
                ++(x < 8 ? left : right);
        }
    }
    EXPECT_GT(left, 5);
    EXPECT_GT(right, 5);

    // A private use character no font has is a box, as a control character is, and as the
    // characters are that have no picture and that source code had better show (a
    // zero-width space, a mark that turns the direction of the text).
    TCanvas canvas(8, 16);
    // The canvas is exactly one cell, so its Picture is the whole box and serves as the reference
    // for the characters below.
    canvas.DrawCharacter(0, 0, 0x10FFFD);
    const std::vector<TColor> missing = Picture(canvas);
    EXPECT_GT(InkPixels(canvas, "\u0001"), 10);
    EXPECT_EQ(Picture(canvas), missing);
    for (char32_t code : {0x200B, 0x202E, 0xFEFF}) {
        // No wipe is needed between characters, as each one fills its whole cell, background
        // included.
        canvas.DrawCharacter(0, 0, code);
        EXPECT_EQ(Picture(canvas), missing) << int(code);
    }
}

TEST(Canvas, TextCellsFollowEachOtherAtTheFontsAdvance)
{
    TCanvas canvas(40, 20);
    // Three characters at 8 pixels each. The next check would give 32 instead of 16 if bytes were
    // counted.
    EXPECT_EQ(canvas.TextWidth("abc"), 24);
    EXPECT_EQ(canvas.TextWidth("\u0436\u00B5"), 16);  // two characters of two bytes each
    canvas.Brush.Color = clBlack;
    canvas.TextOut(-4, 2, "   ");  // blanks show the cells: the first half off the bitmap
    EXPECT_EQ(canvas.Pixels(0, 2), clBlack);
    // Three cells from x = -4 end at 20 and sixteen rows from y = 2 end at 18, so (19,17) is the
    // last black pixel and the checks after it lie just outside.
    EXPECT_EQ(canvas.Pixels(19, 17), clBlack);
    EXPECT_EQ(canvas.Pixels(20, 2), clWhite);
    EXPECT_EQ(canvas.Pixels(0, 18), clWhite);
    EXPECT_EQ(canvas.Pixels(0, 1), clWhite);
}

TEST(Canvas, CopyRectCopiesTheSameRectangleAndClips)
{
    TCanvas source(10, 10);
    source.Pixels(2, 3) = RGB(1, 2, 3);
    source.Pixels(9, 9) = RGB(4, 5, 6);
    TCanvas target(6, 6);
    // Everything moves down by one row, so (2,3) lands on (2,4). The pixel at (9,9) would land on
    // (9,10), outside the 6 by 6 target, and is dropped.
    target.CopyRect(Rect(0, 1, 10, 11), source, Rect(0, 0, 10, 10));
    EXPECT_EQ(target.Pixels(2, 4), RGB(1, 2, 3));
    std::vector<TPoint> marked = Marked(target);
    EXPECT_EQ(marked, (std::vector<TPoint>{{2, 4}}));

    // Off the source's edge there is nothing to copy: the target keeps its pixels there.
    TCanvas partial(4, 4);
    partial.Brush.Color = clBlack;
    partial.FillRect(Rect(0, 0, 4, 4));
    // The source ends at 9, so only the pixels 8 and 9 of each axis exist and land on 0 and 1.
    // Target (0,0) takes the white of (8,8), while (2,2) would need (10,10) and stays black.
    partial.CopyRect(Rect(0, 0, 4, 4), source, Rect(8, 8, 12, 12));
    EXPECT_EQ(partial.Pixels(0, 0), clWhite);
    EXPECT_EQ(partial.Pixels(1, 1), RGB(4, 5, 6));
    EXPECT_EQ(partial.Pixels(2, 2), clBlack);
}

TEST(Canvas, ReportsWhatEachOperationChanged)
{
    TCanvas canvas(20, 20);
    std::vector<TRect> changes;
    canvas.SetChangeHandler([&](const TRect& rect) { changes.push_back(rect); });
    canvas.Pixels(3, 4) = clBlack;
    canvas.Brush.Color = clBlack;
    canvas.FillRect(Rect(-5, 2, 6, 8));
    canvas.Pixels(30, 4) = clBlack;
    // A single pixel is reported as a 1 by 1 rectangle, the fill as the part inside the canvas
    // (left -5 becomes 0), and the write at x = 30 not at all.
    EXPECT_EQ(changes, (std::vector<TRect>{Rect(3, 4, 4, 5), Rect(0, 2, 6, 8)}));
}

}  // namespace
}  // namespace quillet
