#pragma once

#include "platform/control.h"

#include <functional>

namespace quillet {

enum class TScrollBarKind { Horizontal, Vertical };

// What the user did to a scroll bar.
enum class TScrollCode {
    scLineUp,    // an arrow towards Min
    scLineDown,  // an arrow towards Max
    scPageUp,    // the track towards Min
    scPageDown,  // the track towards Max
    scPosition,  // the thumb was let go
    scTrack,     // the thumb is being dragged
    scTop,       // to Min
    scBottom     // to Max
};

// A scroll bar: its values and its place. As on the platform we follow, Position always stays
// within Min to Max, and setting values from the program raises no scroll event: only the
// user's actions do.
class TScrollBar : public TControl {
public:
    // Called for every action of the user with the position it leads to; the handler may
    // change that position, and the bar then shows what the handler left.
    using ScrollHandler = std::function<void(TScrollCode scrollCode, int& scrollPos)>;

    explicit TScrollBar(TScrollBarKind kind) : kind(kind) {}

    TScrollBarKind Kind() const { return kind; }

    int Min() const { return min; }
    int Max() const { return max; }
    int Position() const { return position; }
    int PageSize() const { return pageSize; }

    // Max below Min is raised to Min rather than refused.
    void SetParams(int newPosition, int newMin, int newMax);
    void SetMin(int value) { SetParams(position, value, max); }
    void SetMax(int value) { SetParams(position, min, value); }
    void SetPosition(int value) { SetParams(value, min, max); }
    void SetPageSize(int value);

    // Called after any value or the place changed, whoever changed it.
    void SetChangeHandler(std::function<void()> handler) { changed = std::move(handler); }

    void SetOnScroll(ScrollHandler handler) { onScroll = std::move(handler); }
    // The user's action: tells the handler, then moves to the position it left.
    void Scroll(TScrollCode scrollCode, int scrollPos);

private:
    std::unique_ptr<ControlPeer> CreatePeer(TForm& form) override;
    void AfterChange() override;

    TScrollBarKind kind;
    int min = 0;
    int max = 100;
    int position = 0;
    int pageSize = 0;
    std::function<void()> changed;
    ScrollHandler onScroll;
};

}  // namespace quillet
