#include "view/colors.h"

#include <gtest/gtest.h>

#include <array>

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

int Channel(TColor color, int shift)
{
    return static_cast<int>(color >> shift & 0xFF);
}

TEST(ColorTable, GivesEveryIndexItsShade)
{
    for (int index = 1; index <= 48; ++index) {
        const auto& group = table[static_cast<unsigned>(index - 1) / 4];
        EXPECT_EQ(IndexColor(index), group[static_cast<unsigned>(index - 1) % 4]) << index;
    }
}

TEST(ColorTable, IndicesOutsideTheTableAreBlack)
{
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
        const TColor step = group[1] - group[0];
        for (int shift : {0, 8, 16}) {
            // Channel by channel, so a borrow between channels would show.
            EXPECT_EQ(Channel(dark, shift), Channel(color, shift) - 2 * Channel(step, shift))
                << index << " shift " << shift;
        }
    }
    EXPECT_EQ(IndexDarkColor(1), TColor(0x500050));
    EXPECT_EQ(IndexDarkColor(9), TColor(0x404000));
    EXPECT_EQ(IndexDarkColor(48), TColor(0x00A0B0));
}

}  // namespace
}  // namespace quillet
