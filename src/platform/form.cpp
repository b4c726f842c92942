/*
 * Connects the program's forms to Qt in both directions. Qt's input, paint, resize and close
 * events arrive in ClientArea and FormWindow, which turn them into the form's virtual event
 * handlers; these run through RunHandler, so an exception from one does not unwind into Qt's event
 * loop. Drawing goes the other way: a change of the form's canvas asks ClientArea for an update,
 * and the paint that follows copies the canvas to the screen. SetBounds turns the outer sizes of
 * the designed platform into real window sizes, and size changes end in Resized, which aligns the
 * controls before FormResize.
 */
#include "platform/form.h"

#include "platform/control.h"
#include "platform/dialogs.h"
#include "platform/form_window.h"
#include "platform/menus.h"

#include <QAction>
#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

#include <algorithm>
#include <exception>

namespace quillet {

namespace {

// The frame of the platform the program was designed on: 4-pixel borders, a 19-pixel title
// bar and, on forms that have one, a 19-pixel menu bar.
constexpr int OuterFrameWidth = 8;
constexpr int OuterFrameHeight = 27;
constexpr int MenuBarFrameHeight = 19;

// One notch of a wheel, in Qt's eighths of a degree.
constexpr int WheelNotch = 120;

// Key events pass no buttons, so only the modifiers count for them. Shift held during a left press
// gives ssShift | ssLeft.
TShiftState ShiftFrom(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {})
{
    TShiftState shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    if (modifiers & Qt::AltModifier)
        shift |= ssAlt;
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (buttons & Qt::RightButton)
        shift |= ssRight;
    if (buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    return shift;
}

// False for a button the program has no name for, such as a side button; `button` is then left as
// it was and the callers raise no event.
bool ButtonFrom(Qt::MouseButton qtButton, TMouseButton& button)
{
    switch (qtButton) {
    case Qt::LeftButton:
        button = TMouseButton::mbLeft;
        return true;
    case Qt::RightButton:
        button = TMouseButton::mbRight;
        return true;
    case Qt::MiddleButton:
        button = TMouseButton::mbMiddle;
        return true;
    default:
        return false;
    }
}

}  // namespace

QString QStringFromText(const std::string& text)
{
    // The length is passed along, so a zero byte inside the text does not cut it short.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string TextFromQString(const QString& text)
{
    return text.toStdString();
}

bool RunHandler(const std::function<void()>& action)
{
    // The exception ends here and the caller carries on; one that must know of the failure, like
    // closeEvent, looks at the result.
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        ShowMessage(error.what());
    } catch (...) {
        ShowMessage("");
    }
    return false;
}

// ClientArea

ClientArea::ClientArea(TForm& form, QWidget* parent) : QWidget(parent), form(form)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt need not clear the background first, because paintEvent covers the whole area with the
    // canvas and, beyond it, the form's colour.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
}

void ClientArea::paintEvent(QPaintEvent* event)
{
    // RunHandler catches what FormPaint throws, so the flag is cleared again even after a failed
    // paint; left set, it would suppress every later update.
    painting = true;
    RunHandler([this] { form.FormPaint(); });
    painting = false;

    const TCanvas& canvas = form.Canvas;
    // The image borrows the canvas's pixels without copying them, so it has to be made after
    // FormPaint and used while the canvas stays as it is. A row takes 4 bytes a pixel: 6400 for a
    // canvas 1600 wide.
    const QImage image(reinterpret_cast<const uchar*>(canvas.Bits()), canvas.Width(),
                       canvas.Height(), static_cast<qsizetype>(canvas.Width()) * 4,
                       QImage::Format_RGB32);
    QPainter painter(this);
    const QRect area = event->rect();
    painter.drawImage(area.topLeft(), image, area);
    // A client area larger than the canvas shows the form's colour beyond it.
    const QRegion beyond = QRegion(area) - QRegion(0, 0, canvas.Width(), canvas.Height());
    // Red sits in the low byte: 0xFF8040 is taken apart into red 0x40, green 0x80 and blue 0xFF.
    const TColor color = form.Color();
    for (const QRect& rect : beyond)
        painter.fillRect(rect, QColor(color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF));
}

void ClientArea::keyPressEvent(QKeyEvent* event)
{
    std::uint16_t key = VirtualKeyFromPlatformKey(event->key());
    const TShiftState shift = ShiftFrom(event->modifiers());
    // The key code goes out before the characters of the same press. The two are independent: a
    // key without a code is still reported, as VK_UNKNOWN, and its text is still typed.
    RunHandler([&] { form.FormKeyDown(key, shift); });
    TypeText(event->text());
}

void ClientArea::TypeText(const QString& text)
{
    // UCS-4 joins surrogate pairs, so a character such as U+1F600, two units in a QString, is
    // typed with one call. Each character has its own RunHandler, so one that fails does not
    // swallow the rest.
    for (char32_t character : text.toUcs4()) {
        // Control characters come with keys that FormKeyDown already has; a tab is typed
        // into the text like any other character.
        if ((character < 0x20 && character != U'\t') || character == 0x7F)
            continue;
        RunHandler([&] { form.FormKeyPressUnicode(character); });
    }
}

void ClientArea::inputMethodEvent(QInputMethodEvent* event)
{
    // What is still being composed stays with the input method; only what it commits is
    // typed.
    TypeText(event->commitString());
    event->accept();
}

QVariant ClientArea::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle: {
        // The input method's window opens at the caret.
        const TRect caret = form.CaretBounds();
        // Client coordinates are this widget's own coordinates, so the rectangle needs no mapping.
        return QRect(caret.Left, caret.Top, caret.Width(), caret.Height());
    }
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhNoPredictiveText | Qt::ImhMultiLine);
    default:
        return QWidget::inputMethodQuery(query);
    }
}

void ClientArea::mousePressEvent(QMouseEvent* event)
{
    TMouseButton button{};
    if (!ButtonFrom(event->button(), button))
        return;
    // On a press, buttons() already includes the button that went down, so a plain left press has
    // ssLeft in `shift`.
    const TShiftState shift = ShiftFrom(event->modifiers(), event->buttons());
    const QPoint at = event->position().toPoint();
    RunHandler([&] { form.FormMouseDown(button, shift, at.x(), at.y()); });
}

void ClientArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press like the first.
    TMouseButton button{};
    if (!ButtonFrom(event->button(), button))
        return;
    // Qt sends this event in place of the second press, so without it the form would miss that
    // press; ssDouble lets the handler tell the two apart.
    const TShiftState shift = ShiftFrom(event->modifiers(), event->buttons()) | ssDouble;
    const QPoint at = event->position().toPoint();
    RunHandler([&] { form.FormMouseDown(button, shift, at.x(), at.y()); });
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event)
{
    TMouseButton button{};
    if (!ButtonFrom(event->button(), button))
        return;
    // On a release, buttons() no longer holds the button let go; `shift` names only those still
    // down, and `button` tells which one came up.
    const TShiftState shift = ShiftFrom(event->modifiers(), event->buttons());
    const QPoint at = event->position().toPoint();
    RunHandler([&] { form.FormMouseUp(button, shift, at.x(), at.y()); });
}

void ClientArea::wheelEvent(QWheelEvent* event)
{
    DeliverWheel(event);
}

void ClientArea::DeliverWheel(QWheelEvent* event)
{
    event->accept();
    // Fine-grained wheels and touch pads send parts of a notch; they add up.
    wheelRemainder += event->angleDelta().y();
    const TShiftState shift = ShiftFrom(event->modifiers(), event->buttons());
    // The wheel handlers get a screen position, unlike FormMouseDown and FormMouseUp, whose x and
    // y are client coordinates.
    const QPoint global = event->globalPosition().toPoint();
    const TPoint mousePos{global.x(), global.y()};
    // Three turns of 50 make 150: one call, and 30 is kept for the next event. A turn of -240 from
    // zero makes two calls of FormMouseWheelDown. The notch is taken off before the handler runs,
    // so an event that arrives during the handler cannot count it again.
    while (wheelRemainder >= WheelNotch) {
        wheelRemainder -= WheelNotch;
        bool handled = false;
        RunHandler([&] { form.FormMouseWheelUp(shift, mousePos, handled); });
    }
    while (wheelRemainder <= -WheelNotch) {
        wheelRemainder += WheelNotch;
        bool handled = false;
        RunHandler([&] { form.FormMouseWheelDown(shift, mousePos, handled); });
    }
}

bool ClientArea::focusNextPrevChild(bool next)
{
    (void)next;
    // False tells Qt that the focus did not move, and it then hands the Tab press on to
    // keyPressEvent.
    return false;
}

// FormWindow

FormWindow::FormWindow(TForm& form) : QWidget(nullptr), client(new ClientArea(form, this)),
                                      form(form)
{
}

void FormWindow::Arrange()
{
    const int menuHeight = MenuBarHeight();
    if (menuBar != nullptr)
        menuBar->setGeometry(0, 0, width(), menuHeight);
    // The client area takes what the bar leaves, never less than zero: a window 624 high with a
    // bar of 24 has its client area at 24, 600 high.
    client->setGeometry(0, menuHeight, width(), std::max(0, height() - menuHeight));
}

void FormWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The parts are placed first, so that FormResize finds the client area already at its new
    // size.
    Arrange();
    form.Resized();
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    // A form that does not override FormCloseQuery leaves this true and so closes.
    bool canClose = true;
    // A question that failed half way is no permission to close and lose the changes.
    if (!RunHandler([&] { form.FormCloseQuery(canClose); }))
        canClose = false;
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    form.Closed();
}

void FormWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Keys go to the widget that has the focus, so the client area takes it on each show and the
    // form gets them without a click.
    client->setFocus();
}

// TForm

TForm::TForm(int canvasWidth, int canvasHeight)
    : Canvas(canvasWidth, canvasHeight), window(std::make_unique<FormWindow>(*this))
{
    // Fills the canvas with the initial colour before the change handler is installed, so this
    // asks for no update.
    SetColor(color);
    // Outside a paint only the changed rectangle is drawn again. During FormPaint nothing is asked
    // for, since paintEvent copies the canvas right afterwards.
    Canvas.SetChangeHandler([this](const TRect& rect) {
        ClientArea* client = window->client;
        if (!client->painting)
            client->update(rect.Left, rect.Top, rect.Width(), rect.Height());
    });
    window->Arrange();
}

TForm::~TForm()
{
    // The handler reaches into `window`, which is destroyed before Canvas because it is declared
    // after it; a canvas change in between must not find the handler.
    Canvas.SetChangeHandler({});
    // The loop runs over a copy, because RemoveControl erases from `controls` and would upset a
    // loop over the list itself.
    const std::vector<TControl*> remaining = controls;
    for (TControl* control : remaining)
        control->SetParent(nullptr);
}

void TForm::SetCaption(const std::string& text)
{
    caption = text;
    window->setWindowTitle(QStringFromText(text));
}

int TForm::FrameHeight() const
{
    return OuterFrameHeight + (hasMenu ? MenuBarFrameHeight : 0);
}

int TForm::Left() const
{
    return window->x();
}

int TForm::Top() const
{
    return window->y();
}

int TForm::Width() const
{
    // Counted from the client area and the designed frame, not from the frame really drawn, so a
    // form set to 808 has a client area of 800 and reads 808 again.
    return ClientWidth() + OuterFrameWidth;
}

int TForm::Height() const
{
    return ClientHeight() + FrameHeight();
}

int TForm::ClientWidth() const
{
    return window->width();
}

int TForm::ClientHeight() const
{
    // The real height of Qt's menu bar is taken off here, whereas FrameHeight counts the designed
    // 19 pixels.
    return window->height() - window->MenuBarHeight();
}

void TForm::SetWidth(int value)
{
    SetBounds(Left(), Top(), value, Height());
}

void TForm::SetHeight(int value)
{
    SetBounds(Left(), Top(), Width(), value);
}

void TForm::SetClientSize(int width, int height)
{
    SetBounds(Left(), Top(), width + OuterFrameWidth, height + FrameHeight());
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    if (left != Left() || top != Top())
        window->move(left, top);
    // The designed frame comes off and the real menu bar goes on. With a menu, a height of 646
    // gives a client area of 600 and, if Qt's bar is 24 high, a window of 624. Sizes smaller than
    // the frame give an empty client area.
    const QSize size(std::max(0, width - OuterFrameWidth),
                     std::max(0, height - FrameHeight()) + window->MenuBarHeight());
    // An unchanged size raises no FormResize, which is what ends the recursion when that handler
    // sets the size itself.
    if (size == window->size())
        return;
    window->resize(size);
    // A shown window hears of its new size from Qt; a hidden one hears nothing until it is
    // shown, but the program expects to hear at once, as it would on its own platform.
    if (!window->isVisible()) {
        window->Arrange();
        Resized();
    }
}

void TForm::SetColor(TColor value)
{
    color = value;
    // The canvas's brush belongs to the program, so its colour is put back after the fill. The
    // fill covers the whole canvas, erasing what was drawn, so that a form that grows later shows
    // the new colour there too.
    const TColor brush = Canvas.Brush.Color;
    Canvas.Brush.Color = color;
    Canvas.FillRect(Rect(0, 0, Canvas.Width(), Canvas.Height()));
    Canvas.Brush.Color = brush;
}

void TForm::SetBorderIcons(TBorderIcons icons)
{
    // CustomizeWindowHint turns off Qt's default title bar buttons; only those added below are
    // asked for.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (icons & biSystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (icons & biMinimize)
        flags |= Qt::WindowMinimizeButtonHint;
    if (icons & biMaximize)
        flags |= Qt::WindowMaximizeButtonHint;
    // Qt hides a window when its flags are set, so a form already on the screen has to be shown
    // again afterwards.
    window->setWindowFlags(flags);
}

bool TForm::Visible() const
{
    return window->isVisible();
}

void TForm::SetVisible(bool value)
{
    window->setVisible(value);
}

void TForm::Close()
{
    // Qt answers with closeEvent, so FormCloseQuery may refuse here just as it may for the title
    // bar's button.
    window->close();
}

void TForm::Closed()
{
    if (closeHandler)
        closeHandler();
}

namespace {

// Builds the Qt menu for the items of `parent`, calling itself for submenus, and collects single
// shortcuts in `shortCuts` for AddActionList. The connections hold plain pointers to the items,
// which therefore must outlive the Qt menu.
void AddMenuItems(QMenu& menu, const TMenuItem& parent, std::vector<TShortCut>& shortCuts)
{
    for (TMenuItem* item : parent.Items()) {
        if (item->IsSeparator()) {
            menu.addSeparator();
            continue;
        }
        if (item->IsSubMenu()) {
            QMenu* sub = menu.addMenu(QStringFromText(item->Caption));
            sub->setEnabled(item->Enabled);
            AddMenuItems(*sub, *item, shortCuts);
            if (item->OnPopup) {
                // Filled anew as it opens; its items have no shortcuts to keep.
                QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, item] {
                    // OnPopup comes first so that it can change the items; the old actions are
                    // then dropped and the submenu is built from the items as they now stand.
                    RunHandler([item] { item->OnPopup(); });
                    sub->clear();
                    std::vector<TShortCut> none;
                    AddMenuItems(*sub, *item, none);
                });
            }
            continue;
        }
        QAction* action = menu.addAction(QStringFromText(item->Caption));
        action->setEnabled(item->Enabled);
        // The item keeps the check mark; the action only shows it.
        action->setCheckable(item->AutoCheck);
        action->setChecked(item->Checked);
        if (item->ShortCut != 0) {
            // Two keys pressed one after the other make one sequence and stay out of `shortCuts`.
            // Otherwise the shortcut and its alternatives are all given to the one action, and
            // each is noted as taken.
            if (item->SecondShortCut != 0) {
                action->setShortcut(QKeySequenceFrom(item->ShortCut, item->SecondShortCut));
            } else {
                QList<QKeySequence> keys{QKeySequenceFrom(item->ShortCut)};
                shortCuts.push_back(item->ShortCut);
                for (TShortCut more : item->MoreShortCuts) {
                    keys.append(QKeySequenceFrom(more));
                    shortCuts.push_back(more);
                }
                action->setShortcuts(keys);
            }
        }
        // The item can outlive its action, for instance when SetMenu builds a new bar; the
        // QPointer is null by then and the call does nothing.
        item->Changed = [action = QPointer<QAction>(action), item] {
            if (action) {
                action->setEnabled(item->Enabled);
                action->setChecked(item->Checked);
            }
        };
        QObject::connect(action, &QAction::triggered, [action, item] {
            // Qt has turned its own mark over already; the item's Click turns it over
            // again from the item's state.
            action->setChecked(item->Checked);
            RunHandler([item] { item->Click(); });
        });
    }
}

}  // namespace

void TForm::SetMenu(TMainMenu& menu)
{
    // Measured while the old bar is still there, since ClientHeight depends on it. The window is
    // resized below to keep this height: 600 under a new bar of 24 makes a window of 624.
    const int clientHeight = ClientHeight();
    delete window->menuBar;
    window->menuBar = new QMenuBar(window.get());
    std::vector<TShortCut> shortCuts;
    for (TMenuItem* item : menu.Items()) {
        QMenu* sub = window->menuBar->addMenu(QStringFromText(item->Caption));
        sub->setEnabled(item->Enabled);
        AddMenuItems(*sub, *item, shortCuts);
    }
    // Replaces the whole list, including what AddActionList put there, so the menu has to be set
    // before action lists are added.
    window->menuShortCuts = shortCuts;
    // A bar that wrapped its items onto a second line would move the client area.
    window->menuBar->setFixedHeight(window->menuBar->sizeHint().height());
    window->menuBar->show();
    hasMenu = true;
    window->resize(window->width(), clientHeight + window->MenuBarHeight());
    // A hidden window gets no resize event yet, so the parts are placed here.
    window->Arrange();
}

void TForm::AddActionList(TActionList& actions)
{
    // A reference, so shortcuts added here also count as taken for later lists. The first action
    // with a shortcut keeps it; Qt would trigger neither of two enabled actions that share one in
    // the same window.
    std::vector<TShortCut>& taken = window->menuShortCuts;
    for (TAction* action : actions.Actions()) {
        if (action->ShortCut == 0 ||
            std::find(taken.begin(), taken.end(), action->ShortCut) != taken.end())
            continue;
        taken.push_back(action->ShortCut);
        auto* shortcut = new QAction(window.get());
        shortcut->setShortcut(QKeySequenceFrom(action->ShortCut));
        // The shortcut works whichever widget of the window has the focus. The window owns the
        // QAction, while the program's action is held by plain pointer and must outlive it.
        shortcut->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QAction::triggered,
                         [action] { RunHandler([action] { action->Execute(); }); });
        window->addAction(shortcut);
    }
}

void TForm::AfterConstruction()
{
    // Called from outside the constructor because a virtual call made there would not reach the
    // derived form's FormCreate; the same holds for FormDestroy and the destructor.
    RunHandler([this] { FormCreate(); });
}

void TForm::BeforeDestruction()
{
    RunHandler([this] { FormDestroy(); });
}

void TForm::AddControl(TControl& control)
{
    // Adding a control twice has no effect. The order of the list matters: AlignControls stacks by
    // it.
    if (std::find(controls.begin(), controls.end(), &control) == controls.end())
        controls.push_back(&control);
}

void TForm::RemoveControl(TControl& control)
{
    controls.erase(std::remove(controls.begin(), controls.end(), &control), controls.end());
}

void TForm::AlignControls()
{
    const int width = ClientWidth();
    int top = 0;
    int bottom = ClientHeight();
    for (TControl* control : controls) {
        if (control->Align() == TAlign::alTop) {
            control->SetBounds(0, top, width, control->Height());
            top += control->Height();
        }
    }
    // Backwards, so that the last control in the list lies lowest. In a client area 600 high,
    // bottom controls of 30 and then 20 pixels land at 550 and 580, keeping their list order from
    // top to bottom.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        TControl* control = *it;
        if (control->Align() == TAlign::alBottom) {
            bottom -= control->Height();
            control->SetBounds(0, bottom, width, control->Height());
        }
    }
}

void TForm::Resized()
{
    AlignControls();
    RunHandler([this] { FormResize(); });
}

}  // namespace quillet
