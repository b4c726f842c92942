// The window layer over Qt: sizes, events, controls, menus and the timer, as the program
// sees them through its own classes.

#include "platform/control.h"
#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/form_window.h"
#include "platform/label.h"
#include "platform/menus.h"
#include "platform/scroll_bar.h"
#include "platform/status_bar.h"
#include "platform/timer.h"
#include "support/scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillet {
namespace {

// A form that writes down every event it gets.
class RecordingForm : public TForm {
public:
    // The log in order of arrival. Tests compare it whole, so they clear it after any setup that
    // raises events of its own, such as a resize.
    std::vector<std::string> events;
    bool allowClose = true;
    // When set, FormResize snaps the width down to a multiple of 10, as a form that fits its
    // size to its contents would.
    bool snapWidth = false;

    // The size is written down before it is snapped, so the log holds both the size that came in
    // and the corrected one. SetWidth raises this handler again from within itself; the second
    // call finds a multiple of 10 and ends the recursion. 327 becomes 327 / 10 * 10 = 320.
    void FormResize() override
    {
        events.push_back("Resize " + std::to_string(Width()) + "x" + std::to_string(Height()));
        if (snapWidth && Width() % 10 != 0)
            SetWidth(Width() / 10 * 10);
    }
    void FormCloseQuery(bool& canClose) override
    {
        events.push_back("CloseQuery");
        canClose = allowClose;
    }
    // The key is only recorded, not changed, so whatever the window layer does with a key after
    // this handler goes on as usual.
    void FormKeyDown(std::uint16_t& key, TShiftState shift) override
    {
        events.push_back("KeyDown " + std::to_string(key) + Shift(shift));
    }
    void FormKeyPressUnicode(char32_t character) override
    {
        events.push_back("KeyPress " + std::to_string(character));
    }
    void FormMouseDown(TMouseButton button, TShiftState shift, int x, int y) override
    {
        events.push_back("MouseDown " + Button(button) + Shift(shift) + " " + std::to_string(x) +
                         "," + std::to_string(y));
    }
    void FormMouseUp(TMouseButton button, TShiftState shift, int x, int y) override
    {
        events.push_back("MouseUp " + Button(button) + Shift(shift) + " " + std::to_string(x) +
                         "," + std::to_string(y));
    }
    // Only the direction is recorded. The shift state, the position and the flag are left alone,
    // so the wheel tests say nothing about them.
    void FormMouseWheelDown(TShiftState, TPoint, bool&) override
    {
        events.push_back("WheelDown");
    }
    void FormMouseWheelUp(TShiftState, TPoint, bool&) override { events.push_back("WheelUp"); }

    // The widget that stands for the client area. Tests send their Qt events straight to it, in
    // its own coordinates.
    QWidget* Client() const { return Window().client; }

private:
    // Each name brings its own leading space, so the result can be appended to a number or a
    // button name, and an empty state adds nothing. The order is that of the table, not of the
    // bits: a double click with the right button gives " Right Double".
    static std::string Shift(TShiftState shift)
    {
        std::string text;
        const std::pair<TShiftState, const char*> names[] = {
            {ssShift, "Shift"}, {ssCtrl, "Ctrl"},     {ssAlt, "Alt"},         {ssLeft, "Left"},
            {ssRight, "Right"}, {ssMiddle, "Middle"}, {ssDouble, "Double"}};
        for (const auto& [flag, name] : names) {
            if (shift & flag)
                text += std::string(" ") + name;
        }
        return text;
    }
    static std::string Button(TMouseButton button)
    {
        switch (button) {
        case TMouseButton::mbLeft:
            return "left";
        case TMouseButton::mbRight:
            return "right";
        case TMouseButton::mbMiddle:
            return "middle";
        }
        return "?";
    }
};

// Delivers a key press synchronously, so the events are in the log when it returns. It needs
// neither a shown window nor the focus, and it sends no release. It also goes past Qt's shortcut
// handling, which is why the shortcut test uses QTest::keyClick instead.
void SendKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &press);
}

// The frame adds 8 to the width and 27 to the height: 300x200 inside is 308x227 outside. A menu
// adds another 19 to the height, so 346 outside leaves 346 - 27 - 19 = 300 for the client area.
TEST(Window, OuterSizeIsTheClientAreaPlusTheFrameTheProgramExpects)
{
    RecordingForm plain;
    plain.SetClientSize(300, 200);
    EXPECT_EQ(plain.ClientWidth(), 300);
    EXPECT_EQ(plain.ClientHeight(), 200);
    EXPECT_EQ(plain.Width(), 308);
    EXPECT_EQ(plain.Height(), 227);

    RecordingForm withMenu;
    TMainMenu menu;
    TMenuItem file;
    TMenuItem item;
    file.Caption = "&File";
    item.Caption = "&New";
    file.Add(item);
    menu.Add(file);
    withMenu.SetMenu(menu);
    withMenu.SetBounds(0, 0, 408, 346);
    EXPECT_EQ(withMenu.ClientWidth(), 400);
    EXPECT_EQ(withMenu.ClientHeight(), 300);
    // Whatever height Qt's menu bar has, the client area lies under it at full size.
    const FormWindow& window = withMenu.Window();
    // The checks below dereference the menu bar, so the test has to stop here if there is none.
    ASSERT_NE(window.menuBar, nullptr);
    EXPECT_EQ(window.client->geometry(), QRect(0, window.menuBar->height(), 400, 300));
    // The Qt window's own height counts the real menu bar and no frame, so it need not agree with
    // Height(), which counts a fixed 19 for the menu.
    EXPECT_EQ(window.height(), 300 + window.menuBar->height());
}

TEST(Window, ResizingRaisesFormResizeAgainWhenTheHandlerChangesTheSize)
{
    // Hidden, the form hears of its size at once; shown, Qt tells it, for a change the
    // program makes and for one the window system makes.
    RecordingForm form;
    // Sized before snapping is turned on: the outer width is now 308, which the handler would
    // otherwise cut to 300.
    form.SetClientSize(300, 200);
    form.snapWidth = true;
    form.events.clear();
    form.SetWidth(327);
    EXPECT_EQ(form.events, (std::vector<std::string>{"Resize 327x227", "Resize 320x227"}));
    EXPECT_EQ(form.Width(), 320);

    // The same change is repeated on a shown window, where the resize event comes from Qt. The log
    // must still hold exactly two entries, without a duplicate from the program's own call.
    form.Show();
    form.events.clear();
    form.SetWidth(415);
    EXPECT_EQ(form.events, (std::vector<std::string>{"Resize 415x227", "Resize 410x227"}));
    EXPECT_EQ(form.Width(), 410);

    form.events.clear();
    // Qt's size leaves out the frame: 555 + 8 = 563 and 219 + 27 = 246 are what the form hears.
    // Snapping gives 560 outside, so the Qt window must end at 560 - 8 = 552.
    form.Window().resize(555, 219);  // as a user dragging the frame
    EXPECT_EQ(form.events, (std::vector<std::string>{"Resize 563x246", "Resize 560x246"}));
    EXPECT_EQ(form.Width(), 560);
    EXPECT_EQ(form.Window().width(), 552);

    form.events.clear();
    form.SetWidth(560);  // no change, no event
    EXPECT_TRUE(form.events.empty());
    form.Hide();
}

// One key press and the complete log it must leave. `text` is what Qt reports the key as typing,
// independent of `key`; `name` identifies the case in a failure message.
struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    std::vector<std::string> events;
};

TEST(Window, KeysArriveAsVirtualKeyCodesAndTypedCharactersAsUnicode)
{
    // KeyDown carries the key and KeyPress the typed text, and the two are decided separately.
    // Control characters that come with Return, Backspace, Escape, Delete or Ctrl+A raise no
    // KeyPress, while Tab does. A key without a virtual code of its own arrives as 255. Text is
    // split by code point, not by UTF-16 unit: 128512 is a surrogate pair in the QString but one
    // event, while "e" with a combining accent is two.
    const KeyCase cases[] = {
        {"up", Qt::Key_Up, Qt::NoModifier, "", {"KeyDown 38"}},
        {"down", Qt::Key_Down, Qt::NoModifier, "", {"KeyDown 40"}},
        {"left", Qt::Key_Left, Qt::NoModifier, "", {"KeyDown 37"}},
        {"right", Qt::Key_Right, Qt::NoModifier, "", {"KeyDown 39"}},
        {"home", Qt::Key_Home, Qt::NoModifier, "", {"KeyDown 36"}},
        {"end", Qt::Key_End, Qt::NoModifier, "", {"KeyDown 35"}},
        {"page up", Qt::Key_PageUp, Qt::NoModifier, "", {"KeyDown 33"}},
        {"page down", Qt::Key_PageDown, Qt::NoModifier, "", {"KeyDown 34"}},
        {"insert", Qt::Key_Insert, Qt::NoModifier, "", {"KeyDown 45"}},
        {"delete", Qt::Key_Delete, Qt::NoModifier, "\x7F", {"KeyDown 46"}},
        {"return", Qt::Key_Return, Qt::NoModifier, "\r", {"KeyDown 13"}},
        {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", {"KeyDown 13"}},
        {"backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", {"KeyDown 8"}},
        {"tab stays with the form and is typed", Qt::Key_Tab, Qt::NoModifier, "\t",
         {"KeyDown 9", "KeyPress 9"}},
        {"escape", Qt::Key_Escape, Qt::NoModifier, "\x1B", {"KeyDown 27"}},
        {"letter", Qt::Key_A, Qt::NoModifier, "a", {"KeyDown 65", "KeyPress 97"}},
        {"shifted letter", Qt::Key_A, Qt::ShiftModifier, "A", {"KeyDown 65 Shift", "KeyPress 65"}},
        {"control letter types nothing", Qt::Key_A, Qt::ControlModifier, "\x01",
         {"KeyDown 65 Ctrl"}},
        {"brace", Qt::Key_BraceLeft, Qt::ShiftModifier, "{",
         {"KeyDown 219 Shift", "KeyPress 123"}},
        {"semicolon", Qt::Key_Semicolon, Qt::NoModifier, ";", {"KeyDown 186", "KeyPress 59"}},
        {"cyrillic", 0x0416, Qt::NoModifier, QString(QChar(0x0436)),
         {"KeyDown 255", "KeyPress 1078"}},
        {"numero sign", Qt::Key_3, Qt::ShiftModifier, QString(QChar(0x2116)),
         {"KeyDown 51 Shift", "KeyPress 8470"}},
        {"chinese", Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x4E2D)),
         {"KeyDown 255", "KeyPress 20013"}},
        {"beyond the basic plane", Qt::Key_unknown, Qt::NoModifier,
         QString::fromUtf8("\xF0\x9F\x98\x80"), {"KeyDown 255", "KeyPress 128512"}},
        {"two characters of one key", Qt::Key_unknown, Qt::NoModifier,
         QString::fromUtf8("e\xCC\x81"), {"KeyDown 255", "KeyPress 101", "KeyPress 769"}},
        {"function key", Qt::Key_F5, Qt::NoModifier, "", {"KeyDown 116"}},
        {"shift alone", Qt::Key_Shift, Qt::NoModifier, "", {"KeyDown 16 Shift"}},
    };
    // One form serves all cases, so the log is cleared before each one.
    RecordingForm form;
    for (const KeyCase& test : cases) {
        SCOPED_TRACE(test.name);
        form.events.clear();
        SendKey(form.Client(), test.key, test.modifiers, test.text);
        EXPECT_EQ(form.events, test.events);
    }
}

TEST(Window, MouseEventsCarryButtonAndClientCoordinates)
{
    RecordingForm form;
    form.SetClientSize(300, 200);
    // Drops the Resize that setting the client size has just logged.
    form.events.clear();
    QWidget* client = form.Client();
    const QPointF at(40, 50);
    const QPointF global = client->mapToGlobal(at);
    // Qt passes both the button that changed and the buttons now held. The held ones become part
    // of the shift state, which is why the expected press reads "left Shift Left".
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::ShiftModifier);
    QCoreApplication::sendEvent(client, &press);
    // On release the button is no longer held, so the state is empty and the log has just "MouseUp
    // left".
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(client, &release);
    // Qt sends a double click as an event type of its own in place of the second press. The form
    // gets it as an ordinary MouseDown with Double added to the state.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(7, 9),
                      client->mapToGlobal(QPointF(7, 9)), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(client, &twice);
    QMouseEvent middle(QEvent::MouseButtonPress, QPointF(1, 2), client->mapToGlobal(QPointF(1, 2)),
                       Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
    QCoreApplication::sendEvent(client, &middle);
    EXPECT_EQ(form.events, (std::vector<std::string>{"MouseDown left Shift Left 40,50",
                                                     "MouseUp left 40,50",
                                                     "MouseDown right Right Double 7,9",
                                                     "MouseDown middle Middle 1,2"}));
}

TEST(Window, TheWheelGivesOneEventPerNotchAndAddsUpParts)
{
    RecordingForm form;
    QWidget* client = form.Client();
    // Sends a vertical wheel turn. Qt counts 120 per notch of an ordinary wheel, positive away
    // from the user; finer wheels send smaller parts.
    auto turn = [&](int delta) {
        QWheelEvent wheel(QPointF(5, 5), client->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(client, &wheel);
    };
    // 120 gives one event up and -240 two events down. The first 60 is half a notch and gives
    // nothing yet, so three events are logged.
    turn(120);
    turn(-240);
    turn(60);
    EXPECT_EQ(form.events, (std::vector<std::string>{"WheelUp", "WheelDown", "WheelDown"}));
    // The kept 60 and this 60 make 120, one more notch up. A remainder that was lost between
    // events would leave the count at three.
    turn(60);
    EXPECT_EQ(form.events.back(), "WheelUp");
    EXPECT_EQ(form.events.size(), 4u);
}

// The close handler runs only for a close that went through, so it stays at 0 after the refusal
// and reaches 1 after the second attempt. The query itself is asked both times.
TEST(Window, ClosingAsksCloseQueryAndHidesOnlyWhenAllowed)
{
    RecordingForm form;
    int closed = 0;
    form.SetCloseHandler([&] { ++closed; });
    form.Show();
    // Leaves out whatever showing the window logged, so that the final comparison sees the two
    // queries alone.
    form.events.clear();
    form.allowClose = false;
    form.Close();
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(closed, 0);
    form.allowClose = true;
    form.Close();
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(form.events, (std::vector<std::string>{"CloseQuery", "CloseQuery"}));
}

// Qt does not support exceptions passing through its event delivery, so the window layer has to
// catch them and show their text. A query that throws has given no permission to close, and the
// window stays visible.
TEST(Window, AHandlerThatThrowsIsReportedAndCloseQueryThatThrowsKeepsTheWindowOpen)
{
    struct ThrowingForm : TForm {
        void FormCloseQuery(bool&) override { throw std::runtime_error("disk on fire"); }
        void FormKeyPressUnicode(char32_t) override { throw std::runtime_error("no such key"); }
    } form;
    // Takes the place of real message boxes, which would wait for a user, and notes each one in
    // `asked`. It has to exist before the first handler throws.
    testing::ScriptedDialogs dialogs;
    form.Show();
    form.Close();
    EXPECT_TRUE(form.Visible());
    SendKey(form.Window().client, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"ShowMessage: disk on fire",
                                                       "ShowMessage: no such key"}));
    // The refused close left the window on the screen, so the test takes it down itself.
    form.Hide();
}

// The program's strings are UTF-8 and Qt's are UTF-16. The caption is checked on both sides, so a
// conversion that went wrong in either direction would show.
TEST(Window, CaptionIsUtf8)
{
    RecordingForm form;
    form.SetCaption("Файл-中.cpp");
    EXPECT_EQ(form.Window().windowTitle(), QString::fromUtf8("Файл-中.cpp"));
    EXPECT_EQ(form.Caption(), "Файл-中.cpp");
}

// Committed text arrives without a key, so there is a KeyPress for each character and no KeyDown.
TEST(Window, AnInputMethodsCommittedTextIsTyped)
{
    RecordingForm form;
    QWidget* client = form.Client();
    // Qt offers input method events only to a widget that has this attribute and answers the query
    // with true.
    EXPECT_TRUE(client->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(client->inputMethodQuery(Qt::ImEnabled).toBool());
    // What is still being composed is not typed; what is committed is, character by
    // character.
    QInputMethodEvent composing(QString::fromUtf8("ni"), {});
    QCoreApplication::sendEvent(client, &composing);
    EXPECT_TRUE(form.events.empty());
    QInputMethodEvent committed;
    // These UTF-8 bytes are two characters, U+4F60 and U+597D, which are the 20320 and 22909
    // expected below.
    committed.setCommitString(QString::fromUtf8("\xE4\xBD\xA0\xE5\xA5\xBD"));
    QCoreApplication::sendEvent(client, &committed);
    EXPECT_EQ(form.events, (std::vector<std::string>{"KeyPress 20320", "KeyPress 22909"}));
}

// FormPaint draws on the form's canvas, and the client widget then has to show that canvas.
// Reading the pixels back from the widget checks both steps.
TEST(Window, PaintShowsTheCanvasAfterFormPaint)
{
    struct PaintingForm : TForm {
        int paints = 0;
        void FormPaint() override
        {
            ++paints;
            Canvas.Pixels(3, 4) = RGB(10, 20, 30);
        }
    } form;
    form.SetClientSize(50, 40);
    // Grabbing renders the widget though the form was never shown. How often Qt paints for that is
    // its own affair, hence at least one paint rather than exactly one.
    const QImage shot = form.Window().client->grab().toImage();
    EXPECT_GE(form.paints, 1);
    EXPECT_EQ(shot.pixelColor(3, 4), QColor(10, 20, 30));
    EXPECT_EQ(shot.pixelColor(20, 20), QColor(0xF0, 0xF0, 0xF0));  // the form's colour
}

// Changes are counted over the whole test: SetParams sets the position to 5, SetMax(3) pulls it to
// 3, and SetPosition(0) is clamped to 1. That makes three; the repeated 1 adds none.
TEST(ScrollBar, KeepsPositionWithinItsRangeAndReportsChanges)
{
    TScrollBar bar(TScrollBarKind::Vertical);
    int changes = 0;
    bar.SetChangeHandler([&] { ++changes; });
    // The arguments are position, minimum and maximum. Setting all three together counts as one
    // change.
    bar.SetParams(5, 1, 10);
    EXPECT_EQ(changes, 1);
    bar.SetMax(3);  // the position follows the shrinking range
    EXPECT_EQ(bar.Position(), 3);
    bar.SetPosition(0);
    EXPECT_EQ(bar.Position(), 1);
    bar.SetPosition(1);  // no change, no report
    EXPECT_EQ(changes, 3);
    // With Min at 1, a maximum of 0 is raised to 1, so the range still holds one position.
    bar.SetMax(0);  // never below Min
    EXPECT_EQ(bar.Max(), 1);
}

TEST(ScrollBar, ShowsItsValuesInARealScrollBarAndReportsTheUsersActions)
{
    RecordingForm form;
    form.SetClientSize(300, 200);
    TScrollBar bar(TScrollBarKind::Vertical);
    bar.SetBounds(280, 33, 16, 150);
    // The values are set before the bar has a parent, so they must be carried over when the real
    // widget is made. Later changes, below, must reach the widget directly.
    bar.SetParams(4, 1, 10);
    bar.SetParent(&form);
    auto* shown = static_cast<QScrollBar*>(bar.Peer()->widget);
    EXPECT_EQ(shown->orientation(), Qt::Vertical);
    EXPECT_EQ(shown->geometry(), QRect(280, 33, 16, 150));
    EXPECT_EQ(shown->minimum(), 1);
    EXPECT_EQ(shown->maximum(), 10);
    EXPECT_EQ(shown->value(), 4);
    // A scroll bar that took the focus would draw the keys away from the form's client area.
    EXPECT_EQ(shown->focusPolicy(), Qt::NoFocus);
    bar.SetMax(20);
    bar.SetPosition(7);
    EXPECT_EQ(shown->maximum(), 20);
    EXPECT_EQ(shown->value(), 7);

    std::vector<std::pair<TScrollCode, int>> scrolls;
    // The handler receives the position the action leads to, by reference, so it can replace it.
    // Here it only records it.
    bar.SetOnScroll([&](TScrollCode code, int& pos) { scrolls.emplace_back(code, pos); });
    // triggerAction does what a user's click would. From 7, a single step down gives 8, a page up
    // of one step gives 7, and the jump to the end gives the maximum, 20.
    shown->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    shown->triggerAction(QAbstractSlider::SliderPageStepSub);
    shown->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(scrolls, (std::vector<std::pair<TScrollCode, int>>{
                           {TScrollCode::scLineDown, 8},
                           {TScrollCode::scPageUp, 7},
                           {TScrollCode::scBottom, 20}}));
    EXPECT_EQ(bar.Position(), 20);

    // The handler may move the bar somewhere else; the bar then shows that.
    bar.SetOnScroll([](TScrollCode, int& pos) { pos = 3; });
    // The step would lead from 20 to 19, but the handler sets 3. Both the program's bar and Qt's
    // must then show 3, or they would disagree from here on.
    shown->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(bar.Position(), 3);
    EXPECT_EQ(shown->value(), 3);
}

// The event is sent to the bar's own widget and must come out as the form's WheelDown, so turning
// the wheel works the same wherever the mouse is.
TEST(ScrollBar, TheWheelOverItScrollsTheForm)
{
    RecordingForm form;
    TScrollBar bar(TScrollBarKind::Horizontal);
    bar.SetBounds(1, 100, 200, 16);
    bar.SetParent(&form);
    QWidget* shown = bar.Peer()->widget;
    QWheelEvent wheel(QPointF(5, 5), shown->mapToGlobal(QPointF(5, 5)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(shown, &wheel);
    EXPECT_EQ(form.events, (std::vector<std::string>{"WheelDown"}));
}

TEST(StatusBar, ShowsItsPanelsAlongTheBottomOfTheClientArea)
{
    RecordingForm form;
    form.SetClientSize(700, 300);
    TStatusBar bar;
    bar.SetHeight(21);
    bar.AddPanel("Node:", 300);
    bar.AddPanel("Level:", 90);
    bar.AddPanel("Pos:", 80);
    bar.SetParent(&form);
    // The bar finds its own place from its height and the client area: 300 - 21 = 279, over the
    // full width.
    EXPECT_EQ(bar.Top(), 279);
    EXPECT_EQ(bar.Width(), 700);
    // The tag is there on purpose: a QLabel left to guess the format could take it for markup and
    // not show it literally.
    bar.Panels(0).SetText("Node: пример <b>");
    // The checks below take the labels in panel order, the first for "Node:" and the last for
    // "Pos:".
    const QList<QLabel*> labels = bar.Peer()->widget->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels[0]->text(), QString::fromUtf8("Node: пример <b>"));
    EXPECT_EQ(labels[0]->textFormat(), Qt::PlainText);
    EXPECT_EQ(labels[1]->text(), "Level:");
    // Each panel starts where the ones before it end: 0, 300 and 300 + 90 = 390.
    EXPECT_EQ(labels[0]->x(), 0);
    EXPECT_EQ(labels[1]->x(), 300);
    EXPECT_EQ(labels[2]->x(), 390);
    // The last panel takes what the others leave.
    EXPECT_GE(labels[2]->x() + labels[2]->width(), 698);

    // The bar moves with the bottom edge when the form is resized: 250 - 21 = 229.
    form.SetClientSize(500, 250);
    EXPECT_EQ(bar.Top(), 229);
    EXPECT_EQ(bar.Peer()->widget->geometry(), QRect(0, 229, 500, 21));
    // Too narrow for its panels, the bar takes the shortfall from the first one, so that the
    // last stays in view; down to a third of the first one's width.
    form.SetClientSize(400, 250);
    // The panels ask for 300 + 90 + 80 = 470, which is 70 more than there is. The first shrinks to
    // 230 and the third starts at 230 + 90 = 320.
    EXPECT_EQ(labels[1]->x(), 230);
    EXPECT_EQ(labels[2]->x(), 320);
    form.SetClientSize(200, 250);
    // The shortfall of 270 would leave the first panel 30 wide, so the limit of 300 / 3 = 100
    // applies instead.
    EXPECT_EQ(labels[1]->x(), 100);
}

TEST(StatusBar, AMessageTakesTheRoomOfThePanelsAfterIt)
{
    RecordingForm form;
    form.SetClientSize(500, 300);
    TStatusBar bar;
    bar.SetHeight(21);
    bar.AddPanel("Node:", 100);
    bar.AddPanel("Level:", 90);
    bar.AddPanel("Pos:", 80);
    bar.SetParent(&form);
    const QList<QLabel*> labels = bar.Peer()->widget->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 3);
    const std::string message = "Braces of `for (...)` removed: Ctrl+Z takes it back";
    // The panel's ordinary text ends in "..." where it is too long.
    bar.Panels(0).SetText(message);
    // A label is 2 narrower than its panel, here 100 - 2. The text does not fit into that, so the
    // label holds a shortened copy.
    EXPECT_EQ(labels[0]->width(), 98);
    EXPECT_NE(labels[0]->text(), QString::fromStdString(message));
    // A message is shown whole, over the panels after it, which still hold their texts.
    bar.Panels(0).SetText(message, true);
    EXPECT_EQ(labels[0]->text(), QString::fromStdString(message));
    // More than 100 + 90 means that the message reaches past the whole second panel.
    EXPECT_GT(labels[0]->width(), 190);
    // The label lies over others that keep their texts; without a filled background those would
    // show through the message.
    EXPECT_TRUE(labels[0]->autoFillBackground());
    EXPECT_EQ(labels[1]->text(), "Level:");
    // Never beyond the bar: there the message ends in "...".
    form.SetClientSize(150, 300);
    // The limit follows the bar's width, so the message that fitted at 500 is shortened again by
    // the resize alone.
    EXPECT_LE(labels[0]->x() + labels[0]->width(), 150);
    EXPECT_NE(labels[0]->text(), QString::fromStdString(message));
    // The next text of the panel has its width again.
    form.SetClientSize(500, 300);
    // Without the second argument this is ordinary text again, which must undo both the extra
    // width and the background.
    bar.Panels(0).SetText("Node: f()");
    EXPECT_EQ(labels[0]->width(), 98);
    EXPECT_FALSE(labels[0]->autoFillBackground());
}

TEST(Label, ShowsItsCaptionWhereItIsPlaced)
{
    RecordingForm form;
    TLabel label;
    label.SetCaption("Version 0.1");
    // Width and height are given as 0, yet the label ends up wider than that: it takes its size
    // from its caption, and only the position is kept.
    label.SetBounds(72, 40, 0, 0);
    label.SetParent(&form);
    auto* shown = static_cast<QLabel*>(label.Peer()->widget);
    EXPECT_EQ(shown->text(), "Version 0.1");
    EXPECT_EQ(shown->pos(), QPoint(72, 40));
    EXPECT_GT(shown->width(), 0);
}

TEST(Menu, BuildsTheBarFromItsItemsAndRunsTheirHandlers)
{
    RecordingForm form;
    TMainMenu menu;
    TMenuItem file, open, separator, quit, edit, cut;
    int opened = 0;
    int cutCalls = 0;
    file.Caption = "&File";
    open.Caption = "&Open";
    open.ShortCut = ShortCut('O', ssCtrl);
    open.OnClick = [&] { ++opened; };
    // A caption of a single dash makes a separator rather than an item with a text.
    separator.Caption = "-";
    quit.Caption = "E&xit";
    edit.Caption = "Edit";
    cut.Caption = "Cut";
    cut.Enabled = false;
    cut.OnClick = [&] { ++cutCalls; };
    file.Add(open);
    file.Add(separator);
    file.Add(quit);
    edit.Add(cut);
    menu.Add(file);
    menu.Add(edit);
    form.SetMenu(menu);

    const QList<QAction*> bar = form.Window().menuBar->actions();
    ASSERT_EQ(bar.size(), 2);
    EXPECT_EQ(bar[0]->text(), "&File");
    EXPECT_EQ(bar[1]->text(), "Edit");
    const QList<QAction*> items = bar[0]->menu()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_TRUE(items[1]->isSeparator());
    // Triggering the Qt action is what choosing the item does, so this checks the way from Qt back
    // to OnClick.
    items[0]->trigger();
    EXPECT_EQ(opened, 1);
    const QAction* shownCut = bar[1]->menu()->actions().at(0);
    EXPECT_FALSE(shownCut->isEnabled());
    // Click on a disabled item does nothing, even when the program calls it and not the user.
    cut.Click();
    EXPECT_EQ(cutCalls, 0);
}

TEST(Menu, ShortcutsReachTheMenuAndAnActionsShortcutIsSwallowed)
{
    RecordingForm form;
    TMainMenu menu;
    TMenuItem file, create;
    int created = 0;
    file.Caption = "&File";
    create.Caption = "&New";
    create.ShortCut = ShortCut('N', ssCtrl);
    create.OnClick = [&] { ++created; };
    file.Add(create);
    menu.Add(file);
    form.SetMenu(menu);
    TActionList actions;
    // Two actions for two rules: one shares Ctrl+N with the menu item, the other has a shortcut
    // but no handler.
    TAction sameAsMenu, dead;
    int sameCalls = 0;
    sameAsMenu.ShortCut = ShortCut('N', ssCtrl);
    sameAsMenu.OnExecute = [&] { ++sameCalls; };
    dead.ShortCut = ShortCut('M', ssCtrl);
    actions.Add(sameAsMenu);
    actions.Add(dead);
    form.AddActionList(actions);
    form.SetClientSize(300, 200);
    form.Show();
    // Qt runs shortcuts only for the active window, so the test waits for activation and stops if
    // it does not come.
    form.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form.Window()));

    // The menu and the action both claim Ctrl+N. The menu's handler must run once and the action's
    // not at all.
    QTest::keyClick(form.Client(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(sameCalls, 0);
    // Qt Test presses Ctrl itself first; that key does reach the form.
    form.events.clear();
    // The action without a handler still uses up Ctrl+M: no KeyDown 77 reaches the form. M alone
    // is not its shortcut and arrives as a key and a typed character.
    QTest::keyClick(form.Client(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(form.events, (std::vector<std::string>{"KeyDown 17 Ctrl"}));
    form.events.clear();
    QTest::keyClick(form.Client(), Qt::Key_M);
    EXPECT_EQ(form.events, (std::vector<std::string>{"KeyDown 77", "KeyPress 109"}));
    form.Hide();
}

TEST(Timer, RunsOnlyWhenEnabledWithAHandlerAndTicksInTheEventLoop)
{
    TTimer timer;
    // A new timer is enabled with an interval of 1000 but does not run, since it has no handler
    // yet. Giving it one is enough to start it.
    EXPECT_EQ(timer.Interval(), 1000);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_FALSE(timer.Running());
    int ticks = 0;
    timer.SetInterval(5);
    timer.SetOnTimer([&] { ++ticks; });
    EXPECT_TRUE(timer.Running());
    // qWait keeps the event loop going, without which the timer could not tick. The number of
    // ticks in 60 ms depends on the load of the machine, so only more than none is asked.
    QTest::qWait(60);
    EXPECT_GT(ticks, 0);
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Running());
    // The count is taken after the stop. Another 30 ms, six intervals, must not add to it.
    const int stopped = ticks;
    QTest::qWait(30);
    EXPECT_EQ(ticks, stopped);
}

TEST(Dialogs, FileDialogsListTheFiltersChoicesWithAllFilesMatchingEveryName)
{
    // Descriptions and patterns alternate, separated by bars. A description that already names its
    // pattern does not get it twice, and both "Header Files" entries stay separate. "*.*" turns
    // into "*", because as a plain wildcard it would miss names without a dot.
    const std::string filter =
        "C++ Files (*.cpp)|*.cpp|C Files (*.c)|*.c|Header Files (*.h)|*.h|"
        "Header Files (*.hpp)|*.hpp|All Files (*.*)|*.*";
    EXPECT_EQ(FileDialogChoices(filter),
              (std::vector<std::string>{"C++ Files (*.cpp)", "C Files (*.c)",
                                        "Header Files (*.h)", "Header Files (*.hpp)",
                                        "All Files (*)"}));
    // This description names no patterns, so they are appended in brackets, with the semicolon
    // turned into the space that Qt's filters use.
    EXPECT_EQ(FileDialogChoices("Sources|*.c;*.cpp"),
              (std::vector<std::string>{"Sources (*.c *.cpp)"}));
}

}  // namespace
}  // namespace quillet
