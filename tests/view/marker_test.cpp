#include "view/colors.h"
#include "view/form1.h"
#include "view_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

using testing::Legend;
using testing::Picture;

// Columns x + 0 to x + 29 and rows y + 2 to y + 14 of the two markers: P the parent's
// colour, C the block's own, D its dark shade, K black, a dot untouched.
const std::vector<std::string> openMarker = {
    ".....P...........DDDDD........",
    ".....P..........DCCCCCD.......",
    ".....P.........DCCCCCCCDDDDDD.",
    ".PPPPPPPPP.....DCCCCCCCCCCCCDK",
    ".P.......P.....DCCCCCCCCCCCCDK",
    ".P.......P....DDDDDDDDDDDDDCDK",
    ".P.......P....DCCCCCCCCCCCKCDK",
    ".P.CCCCC.PCCCCDCCCCCCCCCCCKCDK",
    ".P.......P.....DCCCCCCCCCCCKDK",
    ".P.......P.....DCCCCCCCCCCCKDK",
    ".P.......P......DCCCCCCCCCCCKK",
    ".PPPPPPPPP......DDDDDDDDDDDDKK",
    ".................KKKKKKKKKKKKK",
};

const std::vector<std::string> closedMarker = {
    ".....P...........DDDDDK.......",
    ".....P..........DCCCCCDK......",
    ".....P.........DDDDDDDDDDDDDD.",
    ".PPPPPPPPP.....DCCCCCCCCCCCCDK",
    ".P.......P.....DCCCCCCCCCCCCDK",
    ".P...C...P.....DCCCCCCCCCCCCDK",
    ".P...C...P.....DCCCCCCCCCCCCDK",
    ".P.CCCCC.PCCCCCDCCCCCCCCCCCCDK",
    ".P...C...P.....DCCCCCCCCCCCCDK",
    ".P...C...P.....DCCCCCCCCCCCCDK",
    ".P.......P.....DCCCCCCCCCCCCDK",
    ".PPPPPPPPP.....DDDDDDDDDDDDDDK",
    "................KKKKKKKKKKKKKK",
};

// The leaf connector over the same rows: the guide down to y + 9, the branch along y + 9 and
// the small block on it.
const std::vector<std::string> leafConnector = {
    ".....P........................",
    ".....P........................",
    ".....P........................",
    ".....P........................",
    ".....P........................",
    ".....P........................",
    ".....P.............PPPPP......",
    ".....PPPPPPPPPPPPPPPPPPPPPPPPP",
    "...................PPPPP......",
    "..............................",
    "..............................",
    "..............................",
    "..............................",
};

constexpr int penX = 40;
constexpr int penY = 60;

// The picture from y - 10 to y + 16 and x - 3 to x + 32: above the drawing's own rows, the
// guide piece at x + 5 from `guideTop` (white above the row: y - 8) down to y + 1.
std::vector<std::string> Expected(const std::vector<std::string>& rows, int guideTop)
{
    std::vector<std::string> picture;
    for (int dy = -10; dy <= 16; ++dy) {
        std::string row(36, '.');
        if (dy >= 2 && dy <= 14)
            row.replace(3, 30, rows[static_cast<unsigned>(dy - 2)]);
        else if (dy < 2 && dy >= guideTop)
            row[3 + 5] = 'P';
        picture.push_back(row);
    }
    return picture;
}

std::vector<std::string> Drawn(const TForm1& form, const std::vector<Legend>& legend)
{
    return Picture(form.Image1.Canvas, penX - 3, penY - 10, 36, 27, legend);
}

struct MarkerDrawing : ::testing::Test {
    TForm1 form;

    void SetUp() override
    {
        form.charWidth = 8;
        form.rowHeight = 18;
        form.penX = penX;
        form.penY = penY;
    }
};

TEST_F(MarkerDrawing, OpenMarkerMatchesItsPicture)
{
    form.DrawOpenMarker(9, 2);
    const std::vector<Legend> legend = {
        {'P', IndexColor(2)}, {'C', IndexColor(9)}, {'D', IndexDarkColor(9)}, {'K', clBlack}};
    EXPECT_EQ(Drawn(form, legend), Expected(openMarker, -8));
}

TEST_F(MarkerDrawing, ClosedMarkerMatchesItsPicture)
{
    form.DrawClosedMarker(14, 35);
    const std::vector<Legend> legend = {
        {'P', IndexColor(35)}, {'C', IndexColor(14)}, {'D', IndexDarkColor(14)}, {'K', clBlack}};
    EXPECT_EQ(Drawn(form, legend), Expected(closedMarker, -8));
}

TEST_F(MarkerDrawing, LeafConnectorMatchesItsPicture)
{
    form.DrawLeafConnector(21);
    EXPECT_EQ(Drawn(form, {{'P', IndexColor(21)}}), Expected(leafConnector, -8));
}

TEST_F(MarkerDrawing, TopLevelMarkerHasABlackBoxAndNoGuide)
{
    // The root's colour index is 0: black, and no line above the box.
    form.DrawClosedMarker(2, 0);
    std::vector<std::string> expected = closedMarker;
    for (int row = 0; row < 3; ++row)
        expected[static_cast<unsigned>(row)][5] = '.';
    const std::vector<Legend> legend = {
        {'P', clBlack}, {'C', IndexColor(2)}, {'D', IndexDarkColor(2)}};
    std::vector<std::string> drawn = Drawn(form, legend);
    // The box and the folder's shadow are both black here.
    for (std::string& row : expected)
        for (char& letter : row)
            if (letter == 'K')
                letter = 'P';
    EXPECT_EQ(drawn, Expected(expected, 2));
}

TEST_F(MarkerDrawing, GuideBelowAWhitePixelReachesUpToMeetTheRowAbove)
{
    form.DrawGuide(5);
    form.penY += 18;
    form.DrawGuide(5);
    const std::vector<std::string> column =
        Picture(form.Image1.Canvas, penX + 5, penY - 12, 1, 18 + 24, {{'P', IndexColor(5)}});
    std::string drawn;
    for (const std::string& pixel : column)
        drawn += pixel;
    // From y - 8 of the first row to y + 9 of the second, without a gap.
    EXPECT_EQ(drawn, std::string(4, '.') + std::string(8 + 18 + 10, 'P') + std::string(2, '.'));
}

struct BelowCase {
    const char* name;
    void (*drawAbove)(TForm1& form);
    int belowPenXOffset;  // where the next row's guide is drawn, from the marker's penX
    int firstGuideRow;    // first pixel row of the next row's guide piece, from its penY
};

TEST_F(MarkerDrawing, GuideBelowABoxOrOpenFolderStartsJustUnderIt)
{
    const BelowCase cases[] = {
        // A sibling below a block with a marker: its guide starts under the box's edge.
        {"box", [](TForm1& form) { form.DrawClosedMarker(9, 2); }, 0, -4},
        // The first sub-block below an open folder starts under the folder's bottom line.
        {"open folder", [](TForm1& form) { form.DrawOpenMarker(9, 2); }, 16, -4},
        // Below a leaf's connector the line runs on.
        {"connector", [](TForm1& form) { form.DrawLeafConnector(2); }, 0, -8},
    };
    for (const BelowCase& below : cases) {
        SCOPED_TRACE(below.name);
        TForm1 fresh;
        fresh.charWidth = 8;
        fresh.rowHeight = 18;
        fresh.penX = penX;
        fresh.penY = penY;
        below.drawAbove(fresh);
        const TColor before = fresh.Image1.Canvas.Pixels(penX + below.belowPenXOffset + 5,
                                                         penY + 18 + below.firstGuideRow - 1);
        fresh.penX = penX + below.belowPenXOffset;
        fresh.penY = penY + 18;
        fresh.DrawGuide(17);
        const TCanvas& canvas = fresh.Image1.Canvas;
        const int x = fresh.penX + 5;
        EXPECT_EQ(canvas.Pixels(x, fresh.penY + below.firstGuideRow), IndexColor(17));
        // The pixel just above the piece is left as the row above drew it.
        EXPECT_EQ(canvas.Pixels(x, fresh.penY + below.firstGuideRow - 1), before);
        EXPECT_NE(before, IndexColor(17));
    }
}

TEST_F(MarkerDrawing, SeparatorDotsEveryOtherPixelUpToTheRightEdgeInclusive)
{
    form.drawRight = penX + 10;
    form.DrawSeparator();
    const std::vector<std::string> row =
        Picture(form.Image1.Canvas, penX - 2, penY, 15, 1, {{'s', SeparatorColor}});
    EXPECT_EQ(row[0], "..s.s.s.s.s.s..");
}

}  // namespace
}  // namespace quillet
