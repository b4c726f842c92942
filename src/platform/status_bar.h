#pragma once

#include "platform/canvas.h"
#include "platform/control.h"

#include <string>
#include <vector>

namespace quillet {

class TStatusBar;

// One panel of a status bar: a text in a box of a fixed width.
class TStatusPanel {
public:
    const std::string& Text() const { return text; }
    // UTF-8, like every text of the program. A `message` (what a command has to say, shown
    // until the next key) that is wider than its panel takes the room of the panels after it,
    // as far as the bar reaches, so that it can be read whole.
    void SetText(const std::string& value, bool message = false);
    bool IsMessage() const { return message; }
    int Width() const { return width; }

private:
    friend class TStatusBar;
    TStatusPanel(TStatusBar& bar, std::string text, int width)
        : bar(&bar), text(std::move(text)), width(width)
    {
    }

    TStatusBar* bar;
    std::string text;
    int width;
    bool message = false;
};

// A row of panels along the bottom of a form. The last panel also takes whatever width the
// others leave.
class TStatusBar : public TControl {
public:
    TStatusBar();

    void AddPanel(const std::string& text, int width);
    int PanelCount() const { return static_cast<int>(panels.size()); }
    TStatusPanel& Panels(int index) { return panels.at(static_cast<std::size_t>(index)); }
    const TStatusPanel& Panels(int index) const
    {
        return panels.at(static_cast<std::size_t>(index));
    }

    const TFont& Font() const { return font; }
    void SetFont(const TFont& value);

private:
    friend class TStatusPanel;
    std::unique_ptr<ControlPeer> CreatePeer(TForm& form) override;

    std::vector<TStatusPanel> panels;
    TFont font;
};

}  // namespace quillet
