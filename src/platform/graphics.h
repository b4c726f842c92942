#pragma once

#include <cstdint>

namespace quillet {

// A colour as the drawing code packs it: 0x00BBGGRR, red in the low byte.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clGray = 0x808080;
// The system's window text colour, resolved: text is black on every theme we draw.
constexpr TColor clWindowText = 0x000000;
// The face of buttons and of a form's background, as the usual light themes draw it.
constexpr TColor clBtnFace = 0xF0F0F0;
// What reading a pixel outside the bitmap returns; never the colour of a real pixel.
constexpr TColor InvalidColor = 0xFFFFFFFF;

constexpr TColor RGB(int red, int green, int blue)
{
    return static_cast<TColor>((red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16);
}

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

// Right and bottom are exclusive.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const TRect&) const = default;
};

constexpr TRect Rect(int left, int top, int right, int bottom)
{
    return {left, top, right, bottom};
}

}  // namespace quillet
