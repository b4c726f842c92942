/*
 * Checks the marker colours against a table of twelve groups of four shades, and the syntax
 * colours by measurement. The marker tests cover plain and dark shades, and black for indices
 * outside 1 to 48. The syntax tests require enough contrast on white and on the two highlight
 * colours, and enough distance between the classes and from the markers. All of this works on
 * single channels, with red in the lowest byte.
 */
#include "view/colors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace quillet {
namespace {

// The four shades of each group of four indices, as the drawing's colour table lists them.
constexpr std::array<std::array<TColor, 4>, 12> table = {{
    {0x900070, 0xB00080, 0xD00090, 0xF000A0},
    {0x907000, 0xB08000, 0xD09000, 0xF0A000},
    {0x608000, 0x70A000, 0x80C000, 0x90E000},
    {0x008060, 0x00A070, 0x00C080, 0x00E090},
    {0x000080, 0x0000A0, 0x0000C0, 0x0000E0},
    {0x505090, 0x6060B0, 0x7070D0, 0x8080F0},
    {0x908060, 0xB0A070, 0xD0C080, 0xF0E090},
    {0x809000, 0xA0B000, 0xC0D000, 0xE0F000},
    {0x806090, 0xA070B0, 0xC080D0, 0xE090F0},
    {0x900080, 0xB000A0, 0xD000C0, 0xF000E0},
    {0x609080, 0x70B0A0, 0x80D0C0, 0x90F0E0},
    {0x008090, 0x00A0B0, 0x00C0D0, 0x00E0F0},
}};

// The shift binds tighter than the mask, so the channel is moved down first. The result is a
// signed int, so that differences between channels may be negative.
int Channel(TColor color, int shift)
{
    return static_cast<int>(color >> shift & 0xFF);
}

TEST(ColorTable, GivesEveryIndexItsShade)
{
    for (int index = 1; index <= 48; ++index) {
        // Indices start at 1 and run through a group before the next: 9 is group 2, shade 0, and
        // 48 is group 11, shade 3.
        const auto& group = table[static_cast<unsigned>(index - 1) / 4];
        EXPECT_EQ(IndexColor(index), group[static_cast<unsigned>(index - 1) % 4]) << index;
    }
}

TEST(ColorTable, IndicesOutsideTheTableAreBlack)
{
    // 0 and 49 are the direct neighbours of the valid range.
    for (int index : {0, -1, 49, 50, 1000}) {
        EXPECT_EQ(IndexColor(index), clBlack) << index;
        EXPECT_EQ(IndexDarkColor(index), clBlack) << index;
    }
}

TEST(ColorTable, DarkShadeIsTwoStepsDownInEveryChannel)
{
    for (int index = 1; index <= 48; ++index) {
        const auto& group = table[static_cast<unsigned>(index - 1) / 4];
        const TColor color = IndexColor(index);
        const TColor dark = IndexDarkColor(index);
        // The first two shades give the step for the whole group. No channel shrinks between them,
        // so the subtraction borrows nothing from one channel to the next.
        const TColor step = group[1] - group[0];
        for (int shift : {0, 8, 16}) {
            // Channel by channel, so a borrow between channels would show.
            EXPECT_EQ(Channel(dark, shift), Channel(color, shift) - 2 * Channel(step, shift))
                << index << " shift " << shift;
        }
    }
    // Worked by hand: group 0 has the step 0x200010, and 0x900070 less twice that is 0x500050.
    EXPECT_EQ(IndexDarkColor(1), TColor(0x500050));
    EXPECT_EQ(IndexDarkColor(9), TColor(0x404000));
    EXPECT_EQ(IndexDarkColor(48), TColor(0x00A0B0));
}

// The relative luminance of a colour, and the contrast of two, as the web's guidelines for
// readable text define them.
double Luminance(TColor color)
{
    double sum = 0;
    // In the order red, green, blue, to match channel 0 being the lowest byte.
    const double weights[] = {0.2126, 0.7152, 0.0722};
    for (int channel = 0; channel < 3; ++channel) {
        const double value = Channel(color, 8 * channel) / 255.0;
        const double linear =
            value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        sum += weights[channel] * linear;
    }
    return sum;
}

double Contrast(TColor a, TColor b)
{
    // Putting the lighter colour on top makes the result independent of the order of the arguments
    // and at least 1; black and white give 1.05 / 0.05 = 21.
    const double lighter = std::max(Luminance(a), Luminance(b));
    const double darker = std::min(Luminance(a), Luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

// The largest difference of one channel: how far apart two colours look at a glance.
int Distance(TColor a, TColor b)
{
    // Takes the maximum, not the sum, so a distance of 96 means that a single channel differs by
    // that much.
    int distance = 0;
    for (int shift : {0, 8, 16})
        distance = std::max(distance, std::abs(Channel(a, shift) - Channel(b, shift)));
    return distance;
}

// The tests below loop over this list, so a new syntax class is checked only once it is added
// here.
constexpr std::array<SyntaxClass, 6> syntaxClasses = {
    SyntaxClass::Plain,   SyntaxClass::Keyword, SyntaxClass::Literal,
    SyntaxClass::Number,  SyntaxClass::Comment, SyntaxClass::Directive,
};

TEST(SyntaxColors, ReadWellOnWhiteAndOnTheHighlights)
{
    for (SyntaxClass syntaxClass : syntaxClasses) {
        const TColor color = SyntaxColor(syntaxClass);
        SCOPED_TRACE(static_cast<int>(syntaxClass));
        // 4.5 is what body text needs; the selection's tint may take a little of it.
        EXPECT_GE(Contrast(color, clWhite), 4.5);
        EXPECT_GE(Contrast(color, FoundMatchColor), 4.5);
        EXPECT_GE(Contrast(color, SelectionColor), 4.0);
    }
}

TEST(SyntaxColors, StandApartFromEachOtherAndFromEveryMarkerColour)
{
    EXPECT_EQ(SyntaxColor(SyntaxClass::Plain), clWindowText);
    for (SyntaxClass syntaxClass : syntaxClasses) {
        const TColor color = SyntaxColor(syntaxClass);
        SCOPED_TRACE(static_cast<int>(syntaxClass));
        for (SyntaxClass other : syntaxClasses) {
            // A class is at distance 0 from itself and would fail.
            if (other != syntaxClass) {
                EXPECT_GE(Distance(color, SyntaxColor(other)), 96);
            }
        }
        for (int index = 1; index <= 48; ++index) {
            EXPECT_GE(Distance(color, IndexColor(index)), 48) << index;
            EXPECT_GE(Distance(color, IndexDarkColor(index)), 48) << index;
        }
    }
}

}  // namespace
}  // namespace quillet
