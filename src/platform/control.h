#pragma once

#include <memory>

namespace quillet {

class TForm;
class ControlPeer;

// How a control takes its place on its form: where the program puts it, or along the whole
// top or bottom edge of the client area.
enum class TAlign { alNone, alTop, alBottom };

// Something shown on a form's client area, placed in client coordinates. Until it is given
// a parent it only holds its values, so that code using it runs without a screen.
class TControl {
public:
    TControl();
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    int Left() const { return left; }
    int Top() const { return top; }
    int Width() const { return width; }
    int Height() const { return height; }
    void SetBounds(int newLeft, int newTop, int newWidth, int newHeight);
    void SetLeft(int value) { SetBounds(value, top, width, height); }
    void SetTop(int value) { SetBounds(left, value, width, height); }
    void SetWidth(int value) { SetBounds(left, top, value, height); }
    void SetHeight(int value) { SetBounds(left, top, width, value); }

    // An aligned control keeps its height (top, bottom) and the form gives it the rest of
    // its place whenever the client area changes size.
    TAlign Align() const { return align; }
    void SetAlign(TAlign value);

    bool Visible() const { return visible; }
    void SetVisible(bool value);

    TForm* Parent() const { return parent; }
    // Shows the control on `form`'s client area; null takes it off.
    void SetParent(TForm* form);

    // The widget that shows the control, for the platform's own code; null without a parent.
    ControlPeer* Peer() const { return peer.get(); }

protected:
    // Brings the shown widget up to date after a value changed, then calls AfterChange.
    void Changed();
    virtual void AfterChange() {}
    // Makes the widget that shows this control on `form`.
    virtual std::unique_ptr<ControlPeer> CreatePeer(TForm& form) = 0;

private:
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    TAlign align = TAlign::alNone;
    bool visible = true;
    TForm* parent = nullptr;
    std::unique_ptr<ControlPeer> peer;
};

}  // namespace quillet
