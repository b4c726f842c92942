#pragma once

// The Qt side of forms and controls, for the platform's own .cpp files only.

#include "platform/control.h"
#include "platform/form.h"
#include "platform/keys.h"

#include <QFont>
#include <QKeySequence>
#include <QMenuBar>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

class QAction;

namespace quillet {

// Text of the program (Windows-1251) for Qt, and back; characters with no byte become '?'.
QString QStringFrom1251(const std::string& text);
std::string Cp1251FromQString(const QString& text);

// The Qt font that draws `font` at the size the program expects.
QFont QFontFrom(const TFont& font);

// The Qt key sequence of a shortcut, or of two pressed one after the other; empty for none.
QKeySequence QKeySequenceFrom(TShortCut shortCut, TShortCut second = 0);

// The client area: it shows the form's canvas and turns input into the form's events.
class ClientArea : public QWidget {
public:
    ClientArea(TForm& form, QWidget* parent);

    // Set while FormPaint runs, so that what it draws does not ask for yet another paint.
    bool painting = false;
    // Delivers a wheel turn to the form's wheel events, one call per notch.
    void DeliverWheel(QWheelEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Tab is a key of the program, not a move between widgets.
    bool focusNextPrevChild(bool next) override;

private:
    TForm& form;
    int wheelRemainder = 0;
};

// A form's top-level window: the menu bar, if any, over the client area.
class FormWindow : public QWidget {
public:
    explicit FormWindow(TForm& form);

    QMenuBar* menuBar = nullptr;
    ClientArea* client = nullptr;
    // Shortcuts of the menu and of the actions, each owned by one of them.
    std::vector<TShortCut> menuShortCuts;

    int MenuBarHeight() const { return menuBar ? menuBar->height() : 0; }
    // Places the menu bar and the client area in the window as it now is.
    void Arrange();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TForm& form;
};

// The widget that shows one control on its form's client area. It owns the widget.
class ControlPeer {
public:
    explicit ControlPeer(QWidget* widget) : widget(widget) {}
    virtual ~ControlPeer();
    ControlPeer(const ControlPeer&) = delete;
    ControlPeer& operator=(const ControlPeer&) = delete;

    // Shows the control's values and place.
    virtual void Update(const TControl& control);

    QWidget* widget;
};

}  // namespace quillet
