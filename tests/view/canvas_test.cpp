#include "platform/canvas.h"
#include "platform/cp1251.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quillet {
namespace {

// Coordinates of every pixel that is not white.
std::vector<TPoint> Marked(const TCanvas& canvas)
{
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
    canvas.Pixels(1, 2) = RGB(0x12, 0x34, 0x56);
    EXPECT_EQ(canvas.Pixels(1, 2), TColor(0x563412));
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), TColor(0x563412));
    const TCanvas& constant = canvas;
    EXPECT_EQ(constant.Pixels(1, 2), TColor(0x563412));
}

TEST(Canvas, IgnoresPointsOutsideTheBitmap)
{
    TCanvas canvas(5, 4);
    const TPoint outside[] = {{-1, 0}, {0, -1}, {5, 0}, {0, 4}, {-100, 2}, {2, 1000}};
    for (TPoint point : outside) {
        canvas.Pixels(point.X, point.Y) = clBlack;
        EXPECT_EQ(canvas.Pixels(point.X, point.Y), InvalidColor);
    }
    canvas.Pen.Color = clBlack;
    canvas.MoveTo(-3, -3);
    canvas.LineTo(-3, 10);
    canvas.Brush.Color = clBlack;
    canvas.FillRect(Rect(-5, -5, 0, 10));
    canvas.FrameRect(Rect(5, 0, 9, 4));
    EXPECT_TRUE(Marked(canvas).empty());
}

struct LineCase {
    TPoint from;
    TPoint to;
    std::vector<TPoint> drawn;
};

TEST(Canvas, LineToStopsShortOfItsEndPointWhichBecomesCurrent)
{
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
    empty.FillRect(Rect(2, 2, 2, 4));
    empty.FrameRect(Rect(3, 1, 1, 3));
    EXPECT_TRUE(Marked(empty).empty());
}

TEST(Canvas, TextOutFillsEachCellWithTheBrushAndStaysInside)
{
    // Every character, drawn on a grey page, touches exactly its own 8 x 16 cell.
    TCanvas canvas(40, 40);
    for (int byte = 0; byte < 256; ++byte) {
        canvas.Brush.Color = clGray;
        canvas.FillRect(Rect(0, 0, 40, 40));
        canvas.Brush.Color = RGB(255, 255, 0);
        canvas.TextOut(10, 7, std::string(1, static_cast<char>(byte)));
        bool backgroundSeen = false;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                bool inCell = x >= 10 && x < 18 && y >= 7 && y < 23;
                TColor color = canvas.Pixels(x, y);
                if (!inCell)
                    ASSERT_EQ(color, clGray) << "byte " << byte << " at " << x << "," << y;
                else
                    ASSERT_NE(color, clGray) << "byte " << byte << " at " << x << "," << y;
                backgroundSeen = backgroundSeen || color == RGB(255, 255, 0);
            }
        }
        EXPECT_TRUE(backgroundSeen) << byte;
        EXPECT_EQ(canvas.PenPos(), (TPoint{18, 7}));
    }
}

int InkPixels(TCanvas& canvas, const std::string& text)
{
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

TEST(Canvas, TextShowsGlyphsAndUpperBytesAsWindows1251Letters)
{
    TCanvas canvas(8, 16);
    EXPECT_EQ(InkPixels(canvas, " "), 0);
    EXPECT_GT(InkPixels(canvas, "M"), 10);
    // Cyrillic capital A (0xC0) and Latin A share one outline in this font.
    const int latin = InkPixels(canvas, "A");
    std::vector<TColor> latinPixels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            latinPixels.push_back(canvas.Pixels(x, y));
    EXPECT_EQ(InkPixels(canvas, "\xC0"), latin);
    std::vector<TColor> cyrillicPixels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            cyrillicPixels.push_back(canvas.Pixels(x, y));
    EXPECT_EQ(cyrillicPixels, latinPixels);
    // Zhe (0xC6) has no Latin twin, and must not come out blank.
    EXPECT_GT(InkPixels(canvas, "\xC6"), 10);
}

TEST(Canvas, TextCellsFollowEachOtherAtTheFontsAdvance)
{
    TCanvas canvas(40, 20);
    EXPECT_EQ(canvas.TextWidth("abc"), 24);
    canvas.Brush.Color = clBlack;
    canvas.TextOut(-4, 2, "   ");  // blanks show the cells: the first half off the bitmap
    EXPECT_EQ(canvas.Pixels(0, 2), clBlack);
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
    target.CopyRect(Rect(0, 1, 10, 11), source, Rect(0, 0, 10, 10));
    EXPECT_EQ(target.Pixels(2, 4), RGB(1, 2, 3));
    std::vector<TPoint> marked = Marked(target);
    EXPECT_EQ(marked, (std::vector<TPoint>{{2, 4}}));

    // Off the source's edge there is nothing to copy: the target keeps its pixels there.
    TCanvas partial(4, 4);
    partial.Brush.Color = clBlack;
    partial.FillRect(Rect(0, 0, 4, 4));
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
    EXPECT_EQ(changes, (std::vector<TRect>{Rect(3, 4, 4, 5), Rect(0, 2, 6, 8)}));
}

TEST(Windows1251, MapsTheUpperHalfBothWays)
{
    const std::pair<unsigned char, char32_t> cases[] = {
        {'A', U'A'},    {0xC0, 0x0410}, {0xFF, 0x044F}, {0xA8, 0x0401}, {0xB8, 0x0451},
        {0xB9, 0x2116}, {0x88, 0x20AC}, {0x96, 0x2013}, {0xA0, 0x00A0}, {0x98, 0},
    };
    for (const auto& [byte, character] : cases)
        EXPECT_EQ(UnicodeFrom1251(byte), character) << int(byte);
    for (int byte = 0; byte < 256; ++byte) {
        char32_t character = UnicodeFrom1251(static_cast<unsigned char>(byte));
        if (byte != 0 && character == 0)
            continue;
        unsigned char back = 0;
        ASSERT_TRUE(Cp1251FromUnicode(character, back)) << byte;
        EXPECT_EQ(back, byte);
    }
    unsigned char none = 0;
    EXPECT_FALSE(Cp1251FromUnicode(0x4E2D, none));  // a Chinese character
}

}  // namespace
}  // namespace quillet
