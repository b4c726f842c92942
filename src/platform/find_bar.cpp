/*
 * Implements a find and replace bar as two halves: a control that holds the values and handlers,
 * and a Qt peer that shows them. Values set by the program go to the widgets through Update, while
 * the user's edits come back through Edited, which stores them without announcing a change. A
 * counter of activations tells the peer when to take the keyboard focus, so that ordinary updates
 * leave it alone. Keys pressed in the bar are caught by an event filter and turned into calls on
 * the control, which passes them to its handlers.
 */
#include "platform/find_bar.h"

#include "platform/form_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quillet {

namespace {

// Derives from QObject to serve as event filter and as context of the connections, which Qt drops
// when the peer is destroyed. It holds references to the control and the client area, so both must
// outlive it.
class FindBarPeer : public ControlPeer, public QObject {
public:
    FindBarPeer(TFindBar& control, ClientArea& client)
        : ControlPeer(new QWidget(&client)), control(control), client(client)
    {
        widget->setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(widget);
        layout->setContentsMargins(4, 1, 4, 1);
        layout->setSpacing(6);
        layout->addWidget(new QLabel(QStringLiteral("Find:"), widget));
        field = new QLineEdit(widget);
        field->setMinimumWidth(40);
        layout->addWidget(field, 1);
        replaceLabel = new QLabel(QStringLiteral("Replace:"), widget);
        layout->addWidget(replaceLabel);
        replaceField = new QLineEdit(widget);
        replaceField->setMinimumWidth(40);
        layout->addWidget(replaceField, 1);
        replaceButton = new QPushButton(QStringLiteral("Replace"), widget);
        replaceAllButton = new QPushButton(QStringLiteral("Replace All"), widget);
        for (QPushButton* button : {replaceButton, replaceAllButton}) {
            // Clicking a button leaves the focus in the field, so the user can go on typing. The
            // buttons therefore need no event filter for keys.
            button->setFocusPolicy(Qt::NoFocus);
            layout->addWidget(button);
        }
        // The handlers run after the constructor has returned, so they go through this->control,
        // the member, and not the parameter of the same name.
        QObject::connect(replaceButton, &QPushButton::clicked, this,
                         [this] { RunHandler([this] { this->control.Replace(); }); });
        QObject::connect(replaceAllButton, &QPushButton::clicked, this,
                         [this] { RunHandler([this] { this->control.ReplaceAll(); }); });
        matchCase = new QCheckBox(QStringLiteral("Match case"), widget);
        wholeWord = new QCheckBox(QStringLiteral("Whole word"), widget);
        layout->addWidget(matchCase);
        layout->addWidget(wholeWord);
        // The parts that can hold the focus are filtered, so Enter and Escape work from the check
        // boxes too.
        for (QWidget* part :
             {static_cast<QWidget*>(field), static_cast<QWidget*>(replaceField),
              static_cast<QWidget*>(matchCase), static_cast<QWidget*>(wholeWord)})
            part->installEventFilter(this);
        // Sends all four values whichever one changed, so the control always gets a consistent
        // set.
        const auto edited = [this] {
            this->control.Edited(TextFromQString(field->text()), this->matchCase->isChecked(),
                                 this->wholeWord->isChecked(),
                                 TextFromQString(replaceField->text()));
        };
        // textEdited comes only from the user's typing, not from setText, so Update can fill the
        // fields without calling back into Edited.
        QObject::connect(field, &QLineEdit::textEdited, this, edited);
        QObject::connect(replaceField, &QLineEdit::textEdited, this, edited);
        QObject::connect(matchCase, &QCheckBox::toggled, this, edited);
        QObject::connect(wholeWord, &QCheckBox::toggled, this, edited);
    }

    // Copies the control's values into the widgets, then settles the focus. It runs for every kind
    // of change, so each step must do no harm when nothing relevant has changed.
    void Update(const TControl& shown) override
    {
        // Read before anything is hidden, because a widget that is hidden loses the focus and the
        // answer would be gone.
        const QWidget* focused = QApplication::focusWidget();
        const bool hadKeys = focused != nullptr && widget->isAncestorOf(focused);
        ControlPeer::Update(shown);
        const QString text = QStringFromText(control.Text());
        // Setting the same text again would still move the cursor to the end and drop the
        // selection, so equal text is left alone.
        if (field->text() != text)
            field->setText(text);
        const QString replacement = QStringFromText(control.ReplaceText());
        if (replaceField->text() != replacement)
            replaceField->setText(replacement);
        for (QWidget* part : {static_cast<QWidget*>(replaceLabel),
                              static_cast<QWidget*>(replaceField),
                              static_cast<QWidget*>(replaceButton),
                              static_cast<QWidget*>(replaceAllButton)})
            part->setVisible(control.Replacing());
        // Unlike textEdited, toggled also fires for changes made in code. Without the blockers,
        // setting the first box would call Edited with the second box's old state and overwrite
        // the control's new value.
        const QSignalBlocker blockCase(matchCase);
        const QSignalBlocker blockWord(wholeWord);
        matchCase->setChecked(control.MatchCase());
        wholeWord->setChecked(control.WholeWord());
        if (!shown.Visible()) {
            // The focus moves to the client area only if the bar had it; otherwise it stays where
            // the user put it.
            if (hadKeys)
                client.setFocus();
            return;
        }
        // Takes the focus once per activation: when the count goes from 0 to 1, it is recorded and
        // the field selected, and a later update that still finds 1 does nothing. A hidden bar
        // returns above, so its activation waits until it is shown.
        if (control.Activations() != activationsSeen) {
            activationsSeen = control.Activations();
            widget->raise();
            field->setFocus();
            field->selectAll();
        }
    }

protected:
    // Returning true consumes the key, so the widget does not see it; other events go on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::AltModifier;
            // Tested before the plain Enter of the Replace field, which would otherwise take
            // Ctrl+Alt+Enter there as a single replacement.
            if (control.Replacing() && (key->modifiers() & both) == both) {
                RunHandler([this] { control.ReplaceAll(); });
                return true;
            }
            if (control.Replacing() && watched == replaceField &&
                !(key->modifiers() & Qt::ShiftModifier)) {
                RunHandler([this] { control.Replace(); });
                return true;
            }
            // Reached from the Find field and the check boxes, and from the Replace field with
            // Shift held. When the bar is not replacing, every Enter ends here, whatever other
            // modifiers it has.
            const bool back = key->modifiers() & Qt::ShiftModifier;
            RunHandler([this, back] { back ? control.FindPrevious() : control.FindNext(); });
            return true;
        }
        // The client area keeps Tab for typing: between the two fields it is the bar's.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            control.Replacing() && (watched == field || watched == replaceField)) {
            // With only two fields, Tab and Shift+Tab both lead to the other one, so the direction
            // need not be checked.
            QLineEdit* next = watched == field ? replaceField : field;
            next->setFocus(Qt::TabFocusReason);
            next->selectAll();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            RunHandler([this] { control.Close(); });
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TFindBar& control;
    ClientArea& client;
    QLineEdit* field = nullptr;
    QLabel* replaceLabel = nullptr;
    QLineEdit* replaceField = nullptr;
    QPushButton* replaceButton = nullptr;
    QPushButton* replaceAllButton = nullptr;
    QCheckBox* matchCase = nullptr;
    QCheckBox* wholeWord = nullptr;
    // Starts at 0 like the control's own count, so a bar activated before its peer existed still
    // takes the focus at the first update that shows it.
    int activationsSeen = 0;
};

}  // namespace

TFindBar::TFindBar()
{
    SetVisible(false);
}

// This and the setters below store the value first and then call Changed(), so whoever reacts
// reads the new value.
void TFindBar::SetText(const std::string& value)
{
    text = value;
    Changed();
}

void TFindBar::SetMatchCase(bool value)
{
    matchCase = value;
    Changed();
}

void TFindBar::SetWholeWord(bool value)
{
    wholeWord = value;
    Changed();
}

void TFindBar::SetReplaceText(const std::string& value)
{
    replaceText = value;
    Changed();
}

// Always returns to plain finding, even if the bar was open for replacing. The count grows before
// the change is announced, so that the update it causes already sees a new activation.
void TFindBar::Activate()
{
    replacing = false;
    ++activations;
    if (Visible())
        Changed();
    else
        SetVisible(true);
}

// `replacing` must be set after Activate(), which clears it. The second Changed() shows the
// Replace parts; the count has grown only once, so it asks for no second activation.
void TFindBar::ActivateReplace()
{
    Activate();
    replacing = true;
    Changed();
}

void TFindBar::Close()
{
    SetVisible(false);
}

// Handlers are optional; calling an empty std::function would throw, hence the test here and in
// the functions below.
void TFindBar::FindNext()
{
    if (OnFindNext)
        OnFindNext();
}

void TFindBar::FindPrevious()
{
    if (OnFindPrevious)
        OnFindPrevious();
}

// Does nothing unless the bar is open for replacing, so a direct call cannot replace text while
// the Replace field is hidden.
void TFindBar::Replace()
{
    if (replacing && OnReplace)
        OnReplace();
}

void TFindBar::ReplaceAll()
{
    if (replacing && OnReplaceAll)
        OnReplaceAll();
}

// Leaves out Changed() on purpose: the widgets already show these values. Code that needs to react
// to the user's typing gets no notice from here.
void TFindBar::Edited(const std::string& newText, bool newMatchCase, bool newWholeWord,
                      const std::string& newReplaceText)
{
    replaceText = newReplaceText;
    text = newText;
    matchCase = newMatchCase;
    wholeWord = newWholeWord;
}

// Needs a form whose window already has a client area, as the pointer is dereferenced without a
// test. The bar's widget becomes a child of that area.
std::unique_ptr<ControlPeer> TFindBar::CreatePeer(TForm& form)
{
    return std::make_unique<FindBarPeer>(*this, *form.Window().client);
}

}  // namespace quillet
