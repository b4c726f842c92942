/*
 * Shows a TLabel through a QLabel: the setters store a value and call Changed, and the peer's
 * Update copies font, text, place and visibility from the control.
 */
#include "platform/label.h"

#include "platform/form_window.h"

#include <QLabel>

namespace quillet {

namespace {

class LabelPeer : public ControlPeer {
public:
    LabelPeer(TLabel& control, QWidget* parent) : ControlPeer(new QLabel(parent)), control(control)
    {
        // Without this Qt would guess the format, and a caption such as "<b>" could be taken as
        // markup.
        Label()->setTextFormat(Qt::PlainText);
    }

    void Update(const TControl& shown) override
    {
        QLabel* label = Label();
        label->setFont(QFontFrom(control.Font()));
        label->setText(QStringFromText(control.Caption()));
        label->move(shown.Left(), shown.Top());
        // The size comes from font and text, so both are set before this.
        label->adjustSize();
        label->setVisible(shown.Visible());
    }

private:
    QLabel* Label() const { return static_cast<QLabel*>(widget); }

    TLabel& control;
};

}  // namespace

void TLabel::SetCaption(const std::string& value)
{
    caption = value;
    Changed();
}

void TLabel::SetFont(const TFont& value)
{
    font = value;
    Changed();
}

std::unique_ptr<ControlPeer> TLabel::CreatePeer(TForm& form)
{
    return std::make_unique<LabelPeer>(*this, form.Window().client);
}

}  // namespace quillet
