#pragma once

#include "platform/control.h"

#include <functional>
#include <string>

namespace quillet {

// A bar for finding text, laid over a form's client area: "Find:", a field for the text, and
// the options "Match case" and "Whole word"; opened for replacing, also "Replace:", a field
// for the replacement and the buttons Replace and Replace All. In the bar, Enter asks for the
// next match (in the Replace field: replaces the shown one), Shift+Enter for the previous
// one, Ctrl+Alt+Enter replaces all, Tab goes from field to field and Escape closes it. Until
// it has a parent it only holds its values, so that tests drive it through the functions
// below without a screen.
class TFindBar : public TControl {
public:
    TFindBar();

    // UTF-8, like every text of the program.
    const std::string& Text() const { return text; }
    void SetText(const std::string& value);
    bool MatchCase() const { return matchCase; }
    void SetMatchCase(bool value);
    bool WholeWord() const { return wholeWord; }
    void SetWholeWord(bool value);
    const std::string& ReplaceText() const { return replaceText; }
    void SetReplaceText(const std::string& value);
    // Whether the Replace field and buttons are shown.
    bool Replacing() const { return replacing; }

    // Shows the bar for finding and gives it the keys, its text selected for typing over.
    void Activate();
    // The same, with the Replace field shown; the keys go to the Find field all the same.
    void ActivateReplace();
    // Hides the bar and gives the keys back to the form's client area.
    void Close();

    std::function<void()> OnFindNext;
    std::function<void()> OnFindPrevious;
    std::function<void()> OnReplace;
    std::function<void()> OnReplaceAll;

    // What Enter and Shift+Enter in the bar do.
    void FindNext();
    void FindPrevious();
    // What Enter in the Replace field, and Ctrl+Alt+Enter, do.
    void Replace();
    void ReplaceAll();

    // How many times the bar was activated: the widget takes the keys when this grows.
    int Activations() const { return activations; }
    // The user's edits, from the widget: they change the values without updating it again.
    void Edited(const std::string& newText, bool newMatchCase, bool newWholeWord,
                const std::string& newReplaceText);

private:
    std::unique_ptr<ControlPeer> CreatePeer(TForm& form) override;

    std::string text;
    bool matchCase = false;
    bool wholeWord = false;
    std::string replaceText;
    bool replacing = false;
    int activations = 0;
};

}  // namespace quillet
