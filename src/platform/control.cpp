/*
 * Keeps a control's place and visibility and hands each change to its peer, which applies them to
 * the widget. Values set without a parent are only stored, and reach the widget when SetParent
 * makes one.
 */
#include "platform/control.h"

#include "platform/form.h"
#include "platform/form_window.h"

namespace quillet {

ControlPeer::~ControlPeer()
{
    delete widget;
}

void ControlPeer::Update(const TControl& control)
{
    widget->setGeometry(control.Left(), control.Top(), control.Width(), control.Height());
    widget->setVisible(control.Visible());
}

TControl::TControl() = default;

TControl::~TControl()
{
    // The derived part is already gone here, so RemoveControl must not lead to CreatePeer; the
    // peer itself is destroyed after this body.
    if (parent != nullptr)
        parent->RemoveControl(*this);
}

void TControl::SetBounds(int newLeft, int newTop, int newWidth, int newHeight)
{
    if (newLeft == left && newTop == top && newWidth == width && newHeight == height)
        return;
    left = newLeft;
    top = newTop;
    width = newWidth;
    height = newHeight;
    Changed();
}

void TControl::SetAlign(TAlign value)
{
    align = value;
    if (parent != nullptr)
        parent->AlignControls();
}

void TControl::SetVisible(bool value)
{
    if (value == visible)
        return;
    visible = value;
    Changed();
}

void TControl::SetParent(TForm* form)
{
    if (form == parent)
        return;
    peer.reset();
    if (parent != nullptr)
        parent->RemoveControl(*this);
    parent = form;
    if (parent == nullptr)
        return;
    parent->AddControl(*this);
    peer = CreatePeer(*parent);
    if (align != TAlign::alNone)
        parent->AlignControls();
    // SetBounds returns early on equal values, so this call gives the new widget its place even
    // when aligning moved nothing.
    Changed();
}

void TControl::Changed()
{
    if (peer)
        peer->Update(*this);
    AfterChange();
}

}  // namespace quillet
