/*
 * Turns the user's actions on a Qt scroll bar into calls of TScrollBar::Scroll, and copies the
 * control's values back to the widget. An action passes from Qt's signal through CodeFrom to
 * Scroll, where the handler may change the position before SetPosition stores it. Position and
 * range are stored together in SetParams, which calls Changed only when one of them differs. The
 * two Qt signals used here come from actions, not from setValue, so an Update raises no scroll
 * event.
 */
#include "platform/scroll_bar.h"

#include "platform/form_window.h"

#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace quillet {

namespace {

// A real scroll bar showing a TScrollBar. The wheel over it scrolls the form, as the wheel
// anywhere over the form does.
class ScrollBarPeer : public ControlPeer, public QObject {
public:
    ScrollBarPeer(TScrollBar& control, ClientArea& client)
        : ControlPeer(new QScrollBar(control.Kind() == TScrollBarKind::Vertical
                                         ? Qt::Vertical
                                         : Qt::Horizontal,
                                     &client)),
          control(control),
          client(client)
    {
        auto* bar = Bar();
        // A click on the bar leaves the keyboard focus where it was.
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setSingleStep(1);
        bar->installEventFilter(this);
        QObject::connect(bar, &QAbstractSlider::actionTriggered, this, [this](int action) {
            TScrollCode code;
            if (!CodeFrom(action, code))
                return;
            // Qt has already moved sliderPosition when it sends this signal, while its value still
            // lags behind, so this is where the action leads.
            int position = Bar()->sliderPosition();
            // The bar pages by a whole page, or by one position when it has no page size.
            const int page = std::max(1, this->control.PageSize());
            // Paging is counted from the control's own position, because Qt's page step is 0 when
            // there is no page size. At position 50 with a page of 20 and Max 60, a page down
            // gives min(60, 70) = 60; without a page size it gives 51.
            if (code == TScrollCode::scPageUp)
                position = std::max(this->control.Min(), this->control.Position() - page);
            else if (code == TScrollCode::scPageDown)
                position = std::min(this->control.Max(), this->control.Position() + page);
            RunHandler([&] { this->control.Scroll(code, position); });
        });
        // Letting the thumb go is no slider action in Qt, so CodeFrom never yields scPosition and
        // it is sent from here.
        QObject::connect(bar, &QAbstractSlider::sliderReleased, this, [this] {
            const int position = Bar()->sliderPosition();
            RunHandler([&] { this->control.Scroll(TScrollCode::scPosition, position); });
        });
    }

    void Update(const TControl& shown) override
    {
        ControlPeer::Update(shown);
        QScrollBar* bar = Bar();
        // The range goes first, since setValue clamps to the range in force: with 0 to 100 still
        // set, a position of 150 would end as 100.
        bar->setRange(control.Min(), control.Max());
        bar->setValue(control.Position());
        // With no page size the thumb keeps its smallest size, however short the range;
        // clicks on the track still page (see the action handler).
        bar->setPageStep(control.PageSize());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel) {
            client.DeliverWheel(static_cast<QWheelEvent*>(event));
            // The event stops here, or the bar would also move by itself.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QScrollBar* Bar() const { return static_cast<QScrollBar*>(widget); }

    // Returns false, with `code` left untouched, for an action that has no scroll code; the caller
    // then drops it.
    static bool CodeFrom(int action, TScrollCode& code)
    {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            code = TScrollCode::scLineUp;
            return true;
        case QAbstractSlider::SliderSingleStepAdd:
            code = TScrollCode::scLineDown;
            return true;
        case QAbstractSlider::SliderPageStepSub:
            code = TScrollCode::scPageUp;
            return true;
        case QAbstractSlider::SliderPageStepAdd:
            code = TScrollCode::scPageDown;
            return true;
        case QAbstractSlider::SliderToMinimum:
            code = TScrollCode::scTop;
            return true;
        case QAbstractSlider::SliderToMaximum:
            code = TScrollCode::scBottom;
            return true;
        case QAbstractSlider::SliderMove:
            code = TScrollCode::scTrack;
            return true;
        default:
            return false;
        }
    }

    TScrollBar& control;
    ClientArea& client;
};

}  // namespace

void TScrollBar::SetParams(int newPosition, int newMin, int newMax)
{
    // Max is settled before the clamp, because std::clamp needs its low bound not above its high
    // one. SetParams(5, 10, 3) gives Max 10 and then position 10.
    newMax = std::max(newMax, newMin);
    newPosition = std::clamp(newPosition, newMin, newMax);
    if (newPosition == position && newMin == min && newMax == max)
        return;
    position = newPosition;
    min = newMin;
    max = newMax;
    Changed();
}

void TScrollBar::SetPageSize(int value)
{
    if (value == pageSize)
        return;
    pageSize = value;
    Changed();
}

void TScrollBar::Scroll(TScrollCode scrollCode, int scrollPos)
{
    if (onScroll)
        onScroll(scrollCode, scrollPos);
    // The handler got scrollPos by reference, so this is the value it left. SetPosition clamps it
    // to the range as it stands now, even if the handler changed that range.
    SetPosition(scrollPos);
}

void TScrollBar::AfterChange()
{
    if (changed)
        changed();
}

std::unique_ptr<ControlPeer> TScrollBar::CreatePeer(TForm& form)
{
    return std::make_unique<ScrollBarPeer>(*this, *form.Window().client);
}

}  // namespace quillet
