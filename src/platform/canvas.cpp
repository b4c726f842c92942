#include "platform/canvas.h"

#include "platform/form_window.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace quillet {

namespace {

QColor ToQColor(TColor color)
{
    return QColor(color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF);
}

std::uint32_t Stored(TColor color)
{
    return 0xFF000000u | (color & 0xFFu) << 16 | (color & 0xFF00u) | (color >> 16 & 0xFFu);
}

// The platform we follow sizes a font by its cell height, accents and descenders included;
// the em is about 13/16 of that for Courier New, which also gives its 8-pixel advance.
int PixelSizeForHeight(int height)
{
    if (height < 0)
        return -height;
    return std::max(1, (height * 13 + 8) / 16);
}

// Characters that no font shows as themselves: control characters (C0 and C1), and code 0,
// which stands for a byte that has no character. Format characters (the zero-width space,
// the byte-order mark, the marks that turn the direction of text) and the line and paragraph
// separators have no picture either, and in source code they are better seen.
bool IsControl(char32_t code)
{
    if (code < 0x20 || (code >= 0x7F && code < 0xA0))
        return true;
    const QChar::Category category = QChar::category(code);
    return category == QChar::Other_Format || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

bool IsCombiningMark(char32_t code)
{
    const QChar::Category category = QChar::category(code);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
}

// Monospaced fonts with wide coverage that come before the platform's own choice of a font
// for a character that the named font lacks: DejaVu Sans Mono (Latin, Greek, Cyrillic,
// symbols) and Unifont (all of the Basic Multilingual Plane, CJK included).
const char* const fallbackFamilies[] = {"DejaVu Sans Mono", "Unifont", "Unifont Upper"};

}  // namespace

// The characters of one font in one pair of colours, pre-rendered, so that drawing a
// character is a copy of its cell: a full redraw draws some twelve thousand of them. ASCII
// is rendered at once; every other character when it is first drawn.
struct GlyphSet {
    std::string fontName;
    int fontHeight = 0;
    TColor foreground = 0;
    TColor background = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    bool fonts = false;  // the application's fonts are there; without them cells stay blank
    QFont font;          // the named font, then the fallbacks
    int baseline = 0;
    std::vector<std::uint32_t> ascii;  // 128 cells of cellWidth x cellHeight, stored colours
    // Other characters, keyed by code and cells, each a picture of cellWidth x cells wide.
    mutable std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> others;

    const std::uint32_t* Cell(char32_t code, int cells) const
    {
        if (code < 0x80 && cells == 1)
            return ascii.data() + static_cast<std::size_t>(code) * cellWidth * cellHeight;
        const std::uint64_t key = static_cast<std::uint64_t>(code) << 2 | cells;
        auto found = others.find(key);
        if (found == others.end()) {
            // A text of every character there is would otherwise keep them all.
            if (others.size() >= 16384)
                others.clear();
            found = others.emplace(key, Render(code, cells)).first;
        }
        return found->second.data();
    }

    // The picture of `code` in `cells` cells.
    std::vector<std::uint32_t> Render(char32_t code, int cells) const
    {
        const int width = cellWidth * cells;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * cellHeight,
                                          Stored(background));
        if (!fonts)
            return pixels;
        QImage cell(width, cellHeight, QImage::Format_RGB32);
        cell.fill(ToQColor(background));
        {
            QPainter painter(&cell);
            painter.setPen(ToQColor(foreground));
            if (!DrawGlyphs(painter, code, width))
                // A character with no picture still shows that it is there.
                painter.drawRect(1, 3, width - 3, cellHeight - 6);
        }
        // QImage's RGB32 is 0xFFRRGGBB, the canvas's own storage.
        for (int y = 0; y < cellHeight; ++y)
            std::memcpy(pixels.data() + static_cast<std::size_t>(y) * width,
                        cell.constScanLine(y), sizeof(std::uint32_t) * width);
        return pixels;
    }

    // Draws the glyphs of `code` into a cell `width` wide; false when there are none to draw.
    bool DrawGlyphs(QPainter& painter, char32_t code, int width) const
    {
        if (IsControl(code))
            return false;
        if (code == 0x20 || code == 0xA0)
            return true;
        const QString text = QString::fromUcs4(&code, 1);
        // The layout picks, glyph by glyph, the first of the fonts that has one, and after
        // them whatever font the system offers for the character.
        QTextLayout layout(text, font);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        if (!line.isValid())
            return false;
        const QList<QGlyphRun> runs = layout.glyphRuns();
        bool any = false;
        for (const QGlyphRun& run : runs) {
            for (quint32 glyph : run.glyphIndexes()) {
                if (glyph == 0)
                    return false;  // no font has it
                any = true;
            }
        }
        if (!any)
            return false;
        // A glyph narrower than its cells stands in their middle; a wider one is clipped. A
        // combining mark, which has no width of its own, stands in a cell of its own where
        // its font puts it.
        const double advance = line.naturalTextWidth();
        const double left =
            advance < width && !IsCombiningMark(code) ? std::floor((width - advance) / 2) : 0;
        painter.setClipRect(0, 0, width, cellHeight);
        for (const QGlyphRun& run : runs) {
            // Each font sits on the cell's baseline.
            painter.drawGlyphRun(QPointF(left, baseline - line.ascent()), run);
        }
        return true;
    }
};

namespace {

std::shared_ptr<GlyphSet> RenderGlyphs(const std::string& name, int height, TColor foreground,
                                       TColor background)
{
    auto set = std::make_shared<GlyphSet>();
    set->fontName = name;
    set->fontHeight = height;
    set->foreground = foreground;
    set->background = background;

    if (qGuiApp == nullptr) {
        // Fonts need the application's font database; without one, cells stay blank.
        set->cellWidth = 8;
        set->cellHeight = std::max(1, height);
        set->ascii.assign(128u * set->cellWidth * set->cellHeight, Stored(background));
        return set;
    }

    QFont font(QString::fromStdString(name));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(PixelSizeForHeight(height));
    // The name is matched as the system matches it ("Courier New" is Liberation Mono): a
    // list of families is taken word for word.
    QStringList families{QFontInfo(font).family()};
    for (const char* fallback : fallbackFamilies)
        families << QString::fromLatin1(fallback);
    font.setFamilies(families);
    QFontMetricsF metrics(font);
    set->cellWidth = std::max(1, static_cast<int>(metrics.horizontalAdvance(QChar('M')) + 0.5));
    double fontHeight = metrics.ascent() + metrics.descent();
    set->cellHeight = height > 0 ? height : std::max(1, static_cast<int>(fontHeight + 0.5));
    // The leading above the glyphs goes to the top, as on the platform we follow.
    set->baseline = static_cast<int>(set->cellHeight * metrics.ascent() / fontHeight + 0.5);
    set->font = font;
    set->fonts = true;

    const std::size_t cellPixels = static_cast<std::size_t>(set->cellWidth) * set->cellHeight;
    set->ascii.resize(128u * cellPixels);
    for (char32_t code = 0; code < 0x80; ++code) {
        const std::vector<std::uint32_t> cell = set->Render(code, 1);
        std::copy(cell.begin(), cell.end(), set->ascii.begin() + code * cellPixels);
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

void TCanvas::DrawCharacter(int x, int y, char32_t code, int cells)
{
    const GlyphSet& set = Glyphs();
    const int cellWidth = set.cellWidth * cells;
    const int cellHeight = set.cellHeight;
    const int top = std::max(y, 0);
    const int bottom = std::min(y + cellHeight, height);
    const int left = std::max(x, 0);
    const int right = std::min(x + cellWidth, width);
    if (left < right && top < bottom) {
        const std::uint32_t* cell = set.Cell(code, cells);
        for (int row = top; row < bottom; ++row)
            std::memcpy(&bits[Index(left, row)], cell + (row - y) * cellWidth + (left - x),
                        sizeof(std::uint32_t) * static_cast<std::size_t>(right - left));
        if (changed)
            changed(Rect(left, top, right, bottom));
    }
    penPos = {x + cellWidth, y};
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    int cellX = x;
    for (char32_t code : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                             .toUcs4()) {
        DrawCharacter(cellX, y, code);
        cellX = penPos.X;
    }
    penPos = {cellX, y};
}

int TCanvas::TextWidth(const std::string& text)
{
    const auto characters =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4().size();
    return Glyphs().cellWidth * static_cast<int>(characters);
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
