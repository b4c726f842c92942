#pragma once

#include "platform/canvas.h"

namespace quillet {

// A top-level window: its outer size and the canvas of its client area. The canvas is as
// large as the largest window, so that resizing never reallocates it; a real window shows
// the part of it that its client area covers.
class TForm {
public:
    TForm();
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    TCanvas Canvas;  // the client area, in client coordinates

    // The outer size, frame included.
    int Width() const { return width; }
    int Height() const { return height; }
    virtual void SetWidth(int value) { width = value; }
    virtual void SetHeight(int value) { height = value; }

protected:
    int width = 0;
    int height = 0;
};

}  // namespace quillet
