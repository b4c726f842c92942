#pragma once

#include <functional>

namespace quillet {

enum class TScrollBarKind { Horizontal, Vertical };

// A scroll bar's values and place. The view sets them; a window that shows the bar listens
// through the change handler. As on the platform we follow, Position always stays within
// Min to Max.
class TScrollBar {
public:
    explicit TScrollBar(TScrollBarKind kind) : kind(kind) {}
    TScrollBar(const TScrollBar&) = delete;
    TScrollBar& operator=(const TScrollBar&) = delete;

    TScrollBarKind Kind() const { return kind; }

    int Min() const { return min; }
    int Max() const { return max; }
    int Position() const { return position; }
    int PageSize() const { return pageSize; }
    int Left() const { return left; }
    int Top() const { return top; }
    int Width() const { return width; }
    int Height() const { return height; }

    // Max below Min is raised to Min rather than refused.
    void SetParams(int newPosition, int newMin, int newMax);
    void SetMin(int value) { SetParams(position, value, max); }
    void SetMax(int value) { SetParams(position, min, value); }
    void SetPosition(int value) { SetParams(value, min, max); }
    void SetPageSize(int value);
    void SetBounds(int newLeft, int newTop, int newWidth, int newHeight);
    void SetLeft(int value) { SetBounds(value, top, width, height); }
    void SetTop(int value) { SetBounds(left, value, width, height); }
    void SetWidth(int value) { SetBounds(left, top, value, height); }
    void SetHeight(int value) { SetBounds(left, top, width, value); }

    // Called after any value or the place changed.
    void SetChangeHandler(std::function<void()> handler) { changed = std::move(handler); }

private:
    void Changed()
    {
        if (changed)
            changed();
    }

    TScrollBarKind kind;
    int min = 0;
    int max = 100;
    int position = 0;
    int pageSize = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::function<void()> changed;
};

}  // namespace quillet
