#include "platform/canvas.h"

#include "platform/cp1251.h"
#include "platform/form_window.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace quillet {

// The 256 characters of one font in one pair of colours, pre-rendered, so that drawing a
// character is a copy of its cell: a full redraw draws some twelve thousand of them.
struct GlyphSet {
    std::string fontName;
    int fontHeight = 0;
    TColor foreground = 0;
    TColor background = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    std::vector<std::uint32_t> cells;  // 256 cells of cellWidth x cellHeight, stored colours

    const std::uint32_t* Cell(unsigned char byte) const
    {
        return cells.data() + static_cast<std::size_t>(byte) * cellWidth * cellHeight;
    }
};

namespace {

QColor ToQColor(TColor color)
{
    return QColor(color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF);
}

// The platform we follow sizes a font by its cell height, accents and descenders included;
// the em is about 13/16 of that for Courier New, which also gives its 8-pixel advance.
int PixelSizeForHeight(int height)
{
    if (height < 0)
        return -height;
    return std::max(1, (height * 13 + 8) / 16);
}

std::shared_ptr<GlyphSet> RenderGlyphs(const std::string& name, int height, TColor foreground,
                                       TColor background)
{
    auto set = std::make_shared<GlyphSet>();
    set->fontName = name;
    set->fontHeight = height;
    set->foreground = foreground;
    set->background = background;

    std::uint32_t stored = 0xFF000000u | (background & 0xFFu) << 16 | (background & 0xFF00u) |
                           (background >> 16 & 0xFFu);
    if (qGuiApp == nullptr) {
        // Fonts need the application's font database; without one, cells stay blank.
        set->cellWidth = 8;
        set->cellHeight = std::max(1, height);
        set->cells.assign(256u * set->cellWidth * set->cellHeight, stored);
        return set;
    }

    QFont font(QString::fromStdString(name));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(PixelSizeForHeight(height));
    QFontMetricsF metrics(font);
    set->cellWidth = std::max(1, static_cast<int>(metrics.horizontalAdvance(QChar('M')) + 0.5));
    double fontHeight = metrics.ascent() + metrics.descent();
    set->cellHeight = height > 0 ? height : std::max(1, static_cast<int>(fontHeight + 0.5));
    // The leading above the glyphs goes to the top, as on the platform we follow.
    int baseline = static_cast<int>(set->cellHeight * metrics.ascent() / fontHeight + 0.5);

    const int cellPixels = set->cellWidth * set->cellHeight;
    set->cells.resize(256u * cellPixels);
    QImage cell(set->cellWidth, set->cellHeight, QImage::Format_RGB32);
    for (int byte = 0; byte < 256; ++byte) {
        cell.fill(ToQColor(background));
        char32_t character = UnicodeFrom1251(static_cast<unsigned char>(byte));
        {
            QPainter painter(&cell);
            painter.setPen(ToQColor(foreground));
            if (character < 0x20 || character == 0x7F || character == 0) {
                // A character with no picture still shows that it is there.
                painter.drawRect(1, 3, set->cellWidth - 3, set->cellHeight - 6);
            } else if (character != 0x20 && character != 0xA0) {
                painter.setFont(font);
                painter.drawText(QPointF(0, baseline),
                                 QString::fromUcs4(&character, 1));
            }
        }
        // QImage's RGB32 is 0xFFRRGGBB, the canvas's own storage.
        for (int y = 0; y < set->cellHeight; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(cell.constScanLine(y));
            std::memcpy(set->cells.data() + static_cast<std::size_t>(byte) * cellPixels +
                            static_cast<std::size_t>(y) * set->cellWidth,
                        row, sizeof(std::uint32_t) * set->cellWidth);
        }
    }
    return set;
}

// Few fonts and colour pairs are ever used; keep every set rendered so far, up to a bound.
std::shared_ptr<const GlyphSet> FindGlyphs(const std::string& name, int height,
                                           TColor foreground, TColor background)
{
    static std::mutex mutex;
    static std::vector<std::shared_ptr<const GlyphSet>> sets;
    std::lock_guard lock(mutex);
    for (const auto& set : sets) {
        if (set->fontName == name && set->fontHeight == height &&
            set->foreground == foreground && set->background == background)
            return set;
    }
    if (sets.size() >= 32)
        sets.erase(sets.begin());
    sets.push_back(RenderGlyphs(name, height, foreground, background));
    return sets.back();
}

}  // namespace

QFont QFontFrom(const TFont& font)
{
    QFont result(QString::fromStdString(font.Name));
    result.setStyleHint(font.Name == "Courier New" ? QFont::TypeWriter : QFont::SansSerif);
    result.setPixelSize(PixelSizeForHeight(font.Height));
    return result;
}

TCanvas::TCanvas(int width, int height)
    : width(std::max(0, width)),
      height(std::max(0, height)),
      bits(static_cast<std::size_t>(this->width) * static_cast<std::size_t>(this->height),
           ToStored(clWhite))
{
}

TCanvas::~TCanvas() = default;

TRect TCanvas::Clip(const TRect& rect) const
{
    TRect clipped{std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, width),
                  std::min(rect.Bottom, height)};
    if (clipped.IsEmpty())
        return {};
    return clipped;
}

void TCanvas::Changed(const TRect& rect)
{
    if (changed && !rect.IsEmpty())
        changed(rect);
}

void TCanvas::SetChangeHandler(std::function<void(const TRect&)> handler)
{
    changed = std::move(handler);
}

void TCanvas::LineTo(int x, int y)
{
    const int x0 = penPos.X;
    const int y0 = penPos.Y;
    const int dx = std::abs(x - x0);
    const int dy = std::abs(y - y0);
    const int stepX = x0 < x ? 1 : -1;
    const int stepY = y0 < y ? 1 : -1;
    const std::uint32_t stored = ToStored(Pen.Color);
    // Bresenham, stopping one pixel short of the end point.
    const int steps = std::max(dx, dy);
    int error = dx - dy;
    int px = x0;
    int py = y0;
    for (int i = 0; i < steps; ++i) {
        if (Inside(px, py))
            bits[Index(px, py)] = stored;
        int twice = 2 * error;
        if (twice > -dy) {
            error -= dy;
            px += stepX;
        }
        if (twice < dx) {
            error += dx;
            py += stepY;
        }
    }
    Changed(Clip(Rect(std::min(x0, x), std::min(y0, y), std::max(x0, x) + 1,
                      std::max(y0, y) + 1)));
    penPos = {x, y};
}

void TCanvas::FillRect(const TRect& rect)
{
    TRect area = Clip(rect);
    if (area.IsEmpty())
        return;
    const std::uint32_t stored = ToStored(Brush.Color);
    for (int y = area.Top; y < area.Bottom; ++y)
        std::fill_n(bits.begin() + static_cast<std::ptrdiff_t>(Index(area.Left, y)),
                    area.Width(), stored);
    Changed(area);
}

void TCanvas::FrameRect(const TRect& rect)
{
    if (rect.IsEmpty())
        return;
    const std::uint32_t stored = ToStored(Brush.Color);
    auto set = [&](int x, int y) {
        if (Inside(x, y))
            bits[Index(x, y)] = stored;
    };
    for (int x = rect.Left; x < rect.Right; ++x) {
        set(x, rect.Top);
        set(x, rect.Bottom - 1);
    }
    for (int y = rect.Top; y < rect.Bottom; ++y) {
        set(rect.Left, y);
        set(rect.Right - 1, y);
    }
    Changed(Clip(rect));
}

const GlyphSet& TCanvas::Glyphs()
{
    if (!glyphs || glyphs->fontName != Font.Name || glyphs->fontHeight != Font.Height ||
        glyphs->foreground != Font.Color || glyphs->background != Brush.Color)
        glyphs = FindGlyphs(Font.Name, Font.Height, Font.Color, Brush.Color);
    return *glyphs;
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    const GlyphSet& set = Glyphs();
    const int cellWidth = set.cellWidth;
    const int cellHeight = set.cellHeight;
    const int top = std::max(y, 0);
    const int bottom = std::min(y + cellHeight, height);
    int cellX = x;
    for (char byte : text) {
        const int left = std::max(cellX, 0);
        const int right = std::min(cellX + cellWidth, width);
        if (left < right && top < bottom) {
            const std::uint32_t* cell = set.Cell(static_cast<unsigned char>(byte));
            for (int row = top; row < bottom; ++row)
                std::memcpy(&bits[Index(left, row)],
                            cell + (row - y) * cellWidth + (left - cellX),
                            sizeof(std::uint32_t) * static_cast<std::size_t>(right - left));
        }
        cellX += cellWidth;
    }
    Changed(Clip(Rect(x, y, cellX, y + cellHeight)));
    penPos = {cellX, y};
}

int TCanvas::TextWidth(const std::string& text)
{
    return Glyphs().cellWidth * static_cast<int>(text.size());
}

void TCanvas::CopyRect(const TRect& destination, const TCanvas& source,
                       const TRect& sourceRect)
{
    if (destination.IsEmpty() || sourceRect.IsEmpty())
        return;
    if (destination.Width() == sourceRect.Width() &&
        destination.Height() == sourceRect.Height()) {
        // Clip both sides by the same amounts so that pixels stay paired.
        const int shiftX = destination.Left - sourceRect.Left;
        const int shiftY = destination.Top - sourceRect.Top;
        TRect from = source.Clip(sourceRect);
        TRect to = Clip(Rect(from.Left + shiftX, from.Top + shiftY, from.Right + shiftX,
                             from.Bottom + shiftY));
        if (to.IsEmpty())
            return;
        const int width = to.Width();
        std::vector<std::uint32_t> overlap;
        const std::uint32_t* sourceBits = source.bits.data();
        if (&source == this) {
            overlap = bits;
            sourceBits = overlap.data();
        }
        for (int y = to.Top; y < to.Bottom; ++y)
            std::memcpy(&bits[Index(to.Left, y)],
                        sourceBits + source.Index(to.Left - shiftX, y - shiftY),
                        sizeof(std::uint32_t) * static_cast<std::size_t>(width));
        Changed(to);
        return;
    }
    // Sizes differ: let Qt scale.
    QImage target(reinterpret_cast<uchar*>(bits.data()), width, height,
                  static_cast<qsizetype>(width) * 4, QImage::Format_RGB32);
    const QImage from(reinterpret_cast<const uchar*>(source.bits.data()), source.width,
                      source.height, static_cast<qsizetype>(source.width) * 4,
                      QImage::Format_RGB32);
    {
        QPainter painter(&target);
        painter.drawImage(QRect(destination.Left, destination.Top, destination.Width(),
                                destination.Height()),
                          from,
                          QRect(sourceRect.Left, sourceRect.Top, sourceRect.Width(),
                                sourceRect.Height()));
    }
    Changed(Clip(destination));
}

bool SavePng(const TCanvas& canvas, const TRect& area, const std::string& path, int scale)
{
    const QImage whole(reinterpret_cast<const uchar*>(canvas.Bits()), canvas.Width(),
                       canvas.Height(), static_cast<qsizetype>(canvas.Width()) * 4,
                       QImage::Format_RGB32);
    QImage part = whole.copy(area.Left, area.Top, area.Width(), area.Height());
    if (scale > 1)
        part = part.scaled(part.width() * scale, part.height() * scale);
    return part.save(QString::fromStdString(path), "PNG");
}

}  // namespace quillet
