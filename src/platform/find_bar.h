#pragma once

#include "platform/control.h"

#include <functional>
#include <string>

namespace quillet {

// A bar for finding text, laid over a form's client area: "Find:", a field for the text, and
// the options "Match case" and "Whole word". In the bar, Enter asks for the next match,
// Shift+Enter for the previous one, and Escape closes it. Until it has a parent it only holds
// its values, so that tests drive it through the functions below without a screen.
class TFindBar : public TControl {
public:
    TFindBar();

    // Windows-1251, like every text of the program.
    const std::string& Text() const { return text; }
    void SetText(const std::string& value);
    bool MatchCase() const { return matchCase; }
    void SetMatchCase(bool value);
    bool WholeWord() const { return wholeWord; }
    void SetWholeWord(bool value);

    // Shows the bar and gives it the keys, its text selected for typing over.
    void Activate();
    // Hides the bar and gives the keys back to the form's client area.
    void Close();

    std::function<void()> OnFindNext;
    std::function<void()> OnFindPrevious;

    // What Enter and Shift+Enter in the bar do.
    void FindNext();
    void FindPrevious();

    // How many times the bar was activated: the widget takes the keys when this grows.
    int Activations() const { return activations; }
    // The user's edits, from the widget: they change the values without updating it again.
    void Edited(const std::string& newText, bool newMatchCase, bool newWholeWord);

private:
    std::unique_ptr<ControlPeer> CreatePeer(TForm& form) override;

    std::string text;
    bool matchCase = false;
    bool wholeWord = false;
    int activations = 0;
};

}  // namespace quillet
