#pragma once

#include "platform/graphics.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillet {

struct TPen {
    TColor Color = clBlack;  // colour of MoveTo/LineTo lines, one pixel wide
};

struct TBrush {
    TColor Color = clWhite;  // colour of FillRect, FrameRect and the text background
};

struct TFont {
    std::string Name = "Courier New";
    int Height = 16;             // height of a character cell in pixels
    TColor Color = clWindowText;
};

struct GlyphSet;

// A bitmap with the drawing operations the view uses. Every operation clips to the bitmap:
// points outside it are ignored, and reading one gives InvalidColor.
class TCanvas {
public:
    // A reference to one pixel, so that `canvas.Pixels(x, y) = colour` and
    // `TColor c = canvas.Pixels(x, y)` read as the drawing code thinks of them.
    class PixelRef {
    public:
        PixelRef(TCanvas& canvas, int x, int y) : canvas(canvas), x(x), y(y) {}
        operator TColor() const { return canvas.Pixel(x, y); }
        PixelRef& operator=(TColor color)
        {
            canvas.SetPixel(x, y, color);
            return *this;
        }
        PixelRef& operator=(const PixelRef& other) { return *this = TColor(other); }

    private:
        TCanvas& canvas;
        int x;
        int y;
    };

    TPen Pen;
    TBrush Brush;
    TFont Font;

    // A white bitmap.
    TCanvas(int width, int height);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    int Width() const { return width; }
    int Height() const { return height; }

    PixelRef Pixels(int x, int y) { return {*this, x, y}; }
    TColor Pixels(int x, int y) const { return Pixel(x, y); }

    TColor Pixel(int x, int y) const
    {
        if (!Inside(x, y))
            return InvalidColor;
        return FromStored(bits[Index(x, y)]);
    }

    void SetPixel(int x, int y, TColor color)
    {
        if (!Inside(x, y))
            return;
        bits[Index(x, y)] = ToStored(color);
        if (changed)
            changed(Rect(x, y, x + 1, y + 1));
    }

    void MoveTo(int x, int y) { penPos = {x, y}; }
    // Draws in the pen colour from the current point up to, not including, (x, y), which
    // becomes the current point.
    void LineTo(int x, int y);
    TPoint PenPos() const { return penPos; }

    // Fills the rectangle with the brush colour.
    void FillRect(const TRect& rect);
    // A one-pixel border just inside the rectangle, in the brush colour.
    void FrameRect(const TRect& rect);

    // One character per cell of the font's advance, each drawn in the font colour on its
    // cell filled with the brush colour and clipped to its cell. The text is UTF-8, as all
    // the program's texts are. The current point moves to the end of the text, as it does on
    // the platform we follow.
    void TextOut(int x, int y, const std::string& text);
    // The width of `text`'s cells.
    int TextWidth(const std::string& text);
    // One character in `cells` cells (a wide one takes two), as TextOut draws each. The
    // named font draws it where it has it, else a monospaced font of wide coverage, else any
    // font the system finds for it; a character that no font has, and a control character,
    // shows as a box.
    void DrawCharacter(int x, int y, char32_t code, int cells = 1);

    // Copies `sourceRect` of `source` onto `destination` of this canvas, scaled when their
    // sizes differ.
    void CopyRect(const TRect& destination, const TCanvas& source, const TRect& sourceRect);

    // Called after every change with the rectangle it covered; a window showing this canvas
    // repaints that part. None by default.
    void SetChangeHandler(std::function<void(const TRect&)> handler);

    // The pixels, row after row, stored as 0xFFRRGGBB (the display's own order) so that a
    // window shows them without converting. For the platform's window code.
    const std::uint32_t* Bits() const { return bits.data(); }

private:
    static std::uint32_t ToStored(TColor color)
    {
        return 0xFF000000u | (color & 0xFFu) << 16 | (color & 0xFF00u) | (color >> 16 & 0xFFu);
    }
    static TColor FromStored(std::uint32_t stored)
    {
        return (stored & 0xFFu) << 16 | (stored & 0xFF00u) | (stored >> 16 & 0xFFu);
    }
    bool Inside(int x, int y) const
    {
        return static_cast<unsigned>(x) < static_cast<unsigned>(width) &&
               static_cast<unsigned>(y) < static_cast<unsigned>(height);
    }
    std::size_t Index(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x);
    }
    TRect Clip(const TRect& rect) const;
    void Changed(const TRect& rect);
    const GlyphSet& Glyphs();

    int width;
    int height;
    std::vector<std::uint32_t> bits;
    TPoint penPos;
    std::function<void(const TRect&)> changed;
    std::shared_ptr<const GlyphSet> glyphs;  // the last set TextOut used
};

// A canvas of a fixed size that is never shown itself: the view draws here and copies to
// the window.
class TImage {
public:
    TImage(int left, int top, int width, int height) : Left(left), Top(top), Canvas(width, height)
    {
    }

    int Left;
    int Top;
    bool Visible = false;
    TCanvas Canvas;

    int Width() const { return Canvas.Width(); }
    int Height() const { return Canvas.Height(); }
};

// Writes `area` of the canvas to a PNG file, each pixel as a `scale` x `scale` square.
// False when the file could not be written.
bool SavePng(const TCanvas& canvas, const TRect& area, const std::string& path, int scale = 1);

}  // namespace quillet
