#pragma once

#include "platform/canvas.h"
#include "platform/keys.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillet {

class TControl;
class TMainMenu;
class TActionList;
class FormWindow;

// Which buttons a form's title bar offers besides its system menu.
using TBorderIcons = unsigned;
constexpr TBorderIcons biSystemMenu = 1u << 0;
constexpr TBorderIcons biMinimize = 1u << 1;
constexpr TBorderIcons biMaximize = 1u << 2;

// A top-level window. Its events are virtual member functions that a form overrides.
//
// Sizes: Width and Height are the outer size of the platform the program was designed on,
// whose frame takes 8 pixels across (two 4-pixel borders) and 27 down (the borders and a
// 19-pixel title bar), 19 more with a menu bar. Whatever frame the window system really
// draws, the client area is Width - 8 by Height - 27 (or - 46 with a menu) pixels, so that
// everything placed or drawn in client coordinates lands exactly where the program expects.
//
// Until the form is shown it still behaves as a window: changing its size raises
// FormResize at once, and that handler may change the size again, which raises it again.
class TForm {
public:
    // `canvasWidth` x `canvasHeight` is the largest client area the form will have.
    explicit TForm(int canvasWidth = 1600, int canvasHeight = 1200);
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    // The client area, in client coordinates. Drawing on it shows on the screen; the form
    // fills it with its Color at first.
    TCanvas Canvas;
    // An inner border in pixels; only 0 is drawn as the program wants it.
    int BorderWidth = 0;

    // UTF-8, like every text of the program.
    const std::string& Caption() const { return caption; }
    void SetCaption(const std::string& text);

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetWidth(int value);
    void SetHeight(int value);
    void SetBounds(int left, int top, int width, int height);
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientSize(int width, int height);

    TColor Color() const { return color; }
    void SetColor(TColor value);
    void SetBorderIcons(TBorderIcons icons);

    bool Visible() const;
    void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    // Asks FormCloseQuery and, when it allows, hides the form and calls the close handler.
    void Close();
    // Called after the form closed; the application ends when its main form closes.
    void SetCloseHandler(std::function<void()> handler) { closeHandler = std::move(handler); }

    // The menu bar over the client area, built from `menu` as it stands now.
    void SetMenu(TMainMenu& menu);
    // Gives the form the shortcuts of `actions` that its menu does not have.
    void AddActionList(TActionList& actions);

    // The form's creation and destruction as the platform we follow runs them: FormCreate
    // once the object is complete, FormDestroy before it is taken down.
    void AfterConstruction();
    void BeforeDestruction();

    // Events. The key handlers get the virtual-key code of every key pressed (autorepeat
    // included) and then, for a key that types, its character through FormKeyPressUnicode;
    // so do the characters that an input method commits. Control characters (but the tab)
    // are not typed. FormKeyPress, the program's own event for a character of one
    // Windows-1251 byte, is not called by the platform. Mouse coordinates are client
    // coordinates. The wheel reports one call per notch.
    virtual void FormCreate() {}
    virtual void FormDestroy() {}
    virtual void FormResize() {}
    virtual void FormPaint() {}
    virtual void FormCloseQuery(bool& canClose) { (void)canClose; }
    virtual void FormKeyDown(std::uint16_t& key, TShiftState shift) { (void)key, (void)shift; }
    virtual void FormKeyPress(char& key) { (void)key; }
    virtual void FormKeyPressUnicode(char32_t character) { (void)character; }
    // Where the form shows its text cursor, in client coordinates: input methods open their
    // windows there.
    virtual TRect CaretBounds() const { return {}; }
    virtual void FormMouseDown(TMouseButton button, TShiftState shift, int x, int y)
    {
        (void)button, (void)shift, (void)x, (void)y;
    }
    virtual void FormMouseUp(TMouseButton button, TShiftState shift, int x, int y)
    {
        (void)button, (void)shift, (void)x, (void)y;
    }
    virtual void FormMouseWheelDown(TShiftState shift, TPoint mousePos, bool& handled)
    {
        (void)shift, (void)mousePos, (void)handled;
    }
    virtual void FormMouseWheelUp(TShiftState shift, TPoint mousePos, bool& handled)
    {
        (void)shift, (void)mousePos, (void)handled;
    }

    // For the platform's own code.
    FormWindow& Window() const { return *window; }
    const std::vector<TControl*>& Controls() const { return controls; }
    bool HasMenu() const { return hasMenu; }
    void AddControl(TControl& control);
    void RemoveControl(TControl& control);
    // Gives the aligned controls their places in the client area as it now is.
    void AlignControls();
    // The window system changed the size (or the program did): realign, then FormResize.
    void Resized();
    void Closed();

private:
    int FrameHeight() const;

    std::unique_ptr<FormWindow> window;
    std::string caption;
    TColor color = clBtnFace;
    bool hasMenu = false;
    std::vector<TControl*> controls;
    std::function<void()> closeHandler;
};

// Runs `action`, an event handler of the program; what it throws is shown to the user
// instead of ending the program, as the platform we follow does. False when it threw.
bool RunHandler(const std::function<void()>& action);

}  // namespace quillet
