#pragma once

#include "platform/canvas.h"
#include "platform/control.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillet {

// Small pictures of one size, by index, for tool buttons and actions.
class TImageList {
public:
    TImageList(int width = 16, int height = 16) : width(width), height(height) {}

    int Width() const { return width; }
    int Height() const { return height; }
    int Count() const { return static_cast<int>(pictures.size()); }

    // Adds `area` of `canvas` (the list's size, from its top left corner) as the next picture
    // and returns its index. Pixels of `transparent` let the background show through.
    int Add(const TCanvas& canvas, TColor transparent);

    // Row after row, 0x00BBGGRR, with the transparent pixels marked.
    struct Picture {
        std::vector<TColor> pixels;
        TColor transparent = 0;
    };
    const Picture& Pictures(int index) const
    {
        return pictures.at(static_cast<std::size_t>(index));
    }

private:
    int width;
    int height;
    std::vector<Picture> pictures;
};

// A button of a tool bar, showing a picture of the bar's image list.
class TToolButton {
public:
    int ImageIndex = -1;
    std::string Hint;  // shown when the pointer rests on the button; none when empty
    std::function<void()> OnClick;

    // What a press of the button does.
    void Click()
    {
        if (OnClick)
            OnClick();
    }
};

// A row of picture buttons, usually along the top of a form.
class TToolBar : public TControl {
public:
    TToolBar();

    TImageList* Images = nullptr;  // set before the bar gets its parent
    int ButtonWidth = 23;
    int ButtonHeight = 22;

    // Buttons go left to right in the order added, before the bar gets its parent.
    void AddButton(TToolButton& button) { buttons.push_back(&button); }
    const std::vector<TToolButton*>& Buttons() const { return buttons; }

private:
    std::unique_ptr<ControlPeer> CreatePeer(TForm& form) override;

    std::vector<TToolButton*> buttons;
};

}  // namespace quillet
