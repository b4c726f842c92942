/*
 * Computes block colours from a table of base and step pairs, and picks the fixed colour for each
 * syntax class.
 */
#include "view/colors.h"

#include <array>

namespace quillet {

namespace {

struct ColorGroup {
    TColor base;
    TColor step;
};

// Indices 1-4, 5-8, ... 45-48. Adding or subtracting steps never carries between channels.
constexpr std::array<ColorGroup, 12> groups = {{
    {0x900070, 0x200010},
    {0x907000, 0x201000},
    {0x608000, 0x102000},
    {0x008060, 0x002010},
    {0x000080, 0x000020},
    {0x505090, 0x101020},
    {0x908060, 0x202010},
    {0x809000, 0x202000},
    {0x806090, 0x201020},
    {0x900080, 0x200020},
    {0x609080, 0x102020},
    {0x008090, 0x002020},
}};

bool InTable(int colorIndex)
{
    // The callers index the table unchecked, so 48 must stay four times its number of groups.
    return colorIndex >= 1 && colorIndex <= 48;
}

}  // namespace

TColor IndexColor(int colorIndex)
{
    if (!InTable(colorIndex))
        return clBlack;
    // Index 6 gives group 1 and shade 1: 0x907000 + 0x201000 = 0xB08000.
    const ColorGroup& group = groups[static_cast<unsigned>(colorIndex - 1) / 4];
    const TColor shade = static_cast<TColor>(colorIndex - 1) % 4;
    return group.base + shade * group.step;
}

TColor IndexDarkColor(int colorIndex)
{
    if (!InTable(colorIndex))
        return clBlack;
    const ColorGroup& group = groups[static_cast<unsigned>(colorIndex - 1) / 4];
    // The first two shades land below the group's base, so each base channel must be at least
    // twice its step: index 1 gives 0x900070 - 0x400020 = 0x500050.
    return IndexColor(colorIndex) - 2 * group.step;
}

TColor SyntaxColor(SyntaxClass syntaxClass)
{
    switch (syntaxClass) {
    // Leaves the switch for the window text colour, as does a value without a case.
    case SyntaxClass::Plain:
        break;
    case SyntaxClass::Keyword:
        return KeywordColor;
    case SyntaxClass::Literal:
        return LiteralColor;
    case SyntaxClass::Number:
        return NumberColor;
    case SyntaxClass::Comment:
        return CommentColor;
    case SyntaxClass::Directive:
        return DirectiveColor;
    }
    return clWindowText;
}

}  // namespace quillet
