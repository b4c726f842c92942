/*
 * Draws a row of text panels as QLabels inside one widget. The panels keep just the text and width
 * they were given; the peer's Update works out real widths, shortened texts and tooltips afresh on
 * each pass from the control. SetText, AddPanel and SetFont store their values and then call the
 * bar's Changed.
 */
#include "platform/status_bar.h"

#include "platform/form_window.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>

#include <algorithm>
#include <vector>

namespace quillet {

namespace {

class StatusBarPeer : public ControlPeer {
public:
    StatusBarPeer(TStatusBar& control, QWidget* parent)
        : ControlPeer(new QWidget(parent)), control(control)
    {
        widget->setAutoFillBackground(true);
    }

    void Update(const TControl& shown) override
    {
        ControlPeer::Update(shown);
        // Panels can be added after the peer was made, so missing labels are created here. Panels
        // are never removed, so label i keeps belonging to panel i.
        while (static_cast<int>(labels.size()) < control.PanelCount()) {
            auto* label = new QLabel(widget);
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            label->setTextFormat(Qt::PlainText);
            label->setIndent(2);
            // A child added to a widget that is already visible stays hidden until it is shown.
            label->show();
            labels.push_back(label);
        }
        const QFont font = QFontFrom(control.Font());
        // A bar narrower than its panels takes the shortfall from the first one, the widest,
        // down to a third of its width, so that the panels at the end stay in view.
        int total = 0;
        for (int i = 0; i < control.PanelCount(); ++i)
            total += control.Panels(i).Width();
        int x = 0;
        for (int i = 0; i < control.PanelCount(); ++i) {
            const TStatusPanel& panel = control.Panels(i);
            const bool last = i == control.PanelCount() - 1;
            // In a bar of 500 with panels of 300, 100 and 50, the last starts at 400 and gets 100.
            int width = last ? std::max(panel.Width(), control.Width() - x) : panel.Width();
            // Panels of 300, 100 and 100 in a bar of 400 lack 100, so the first gets 200. In a bar
            // of 250 it stops at 100, and the row then runs 50 past the edge.
            if (i == 0 && !last && total > control.Width())
                width = std::max(panel.Width() / 3, panel.Width() - (total - control.Width()));
            QLabel* label = labels[static_cast<std::size_t>(i)];
            const QString whole = QStringFromText(panel.Text());
            // A message covers the panels after it as far as it needs.
            int shown = width;
            if (panel.IsMessage()) {
                // The text needs its indent and frame on both sides; 2 of the 4 extra pixels go to
                // the gap that setGeometry leaves.
                const int needed = QFontMetrics(font).horizontalAdvance(whole) +
                                   2 * label->indent() + 2 * label->frameWidth() + 4;
                shown = std::max(width, std::min(needed, control.Width() - x));
                label->raise();
            }
            // Without a filled background the covered panels would show through the message.
            label->setAutoFillBackground(panel.IsMessage());
            label->setGeometry(x, 2, std::max(0, shown - 2), std::max(0, control.Height() - 2));
            label->setFont(font);
            // A text wider than its panel ends in "..." and shows whole as the tooltip.
            const int room = label->contentsRect().width() - 2 * label->indent();
            const QString text =
                QFontMetrics(font).elidedText(whole, Qt::ElideRight, std::max(0, room));
            if (label->text() != text)
                label->setText(text);
            const QString tip = text == whole ? QString() : whole;
            if (label->toolTip() != tip)
                label->setToolTip(tip);
            // The step is the panel's own width, not the wider `shown`, so panels under a message
            // keep their places.
            x += width;
        }
    }

private:
    TStatusBar& control;
    std::vector<QLabel*> labels;
};

}  // namespace

void TStatusPanel::SetText(const std::string& value, bool isMessage)
{
    // The flag counts too: the same text turned from message to plain text takes a different
    // width.
    if (value == text && isMessage == message)
        return;
    text = value;
    message = isMessage;
    bar->Changed();
}

TStatusBar::TStatusBar()
{
    SetAlign(TAlign::alBottom);
}

void TStatusBar::AddPanel(const std::string& text, int width)
{
    // Growing the vector may move the panels, so a reference from Panels() must not be kept across
    // this call.
    panels.push_back(TStatusPanel(*this, text, width));
    Changed();
}

void TStatusBar::SetFont(const TFont& value)
{
    font = value;
    Changed();
}

std::unique_ptr<ControlPeer> TStatusBar::CreatePeer(TForm& form)
{
    return std::make_unique<StatusBarPeer>(*this, form.Window().client);
}

}  // namespace quillet
