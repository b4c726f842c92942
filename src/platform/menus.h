#pragma once

#include "platform/keys.h"

#include <functional>
#include <string>
#include <vector>

namespace quillet {

// An item of a menu: a command, a sub-menu (when it has items of its own) or, with the
// caption "-", a separator. "&" marks the letter that selects it with Alt.
class TMenuItem {
public:
    std::string Caption;      // UTF-8
    TShortCut ShortCut = 0;   // none when 0
    std::vector<TShortCut> MoreShortCuts;  // further keys that choose the item
    TShortCut SecondShortCut = 0;  // with ShortCut, a shortcut of two keys in a row; else 0
    bool Enabled = true;
    // An item with AutoCheck shows a check mark when Checked, and choosing it turns Checked
    // over before its handler runs.
    bool AutoCheck = false;
    bool Checked = false;
    std::function<void()> OnClick;
    // When set, the item is a sub-menu whose items this fills in each time before it opens.
    std::function<void()> OnPopup;
    // For the platform: shows the item's new look once it changed.
    std::function<void()> Changed;

    // Enables or disables the item, at once where it is shown.
    void SetEnabled(bool value)
    {
        if (Enabled == value)
            return;
        Enabled = value;
        if (Changed)
            Changed();
    }

    void Add(TMenuItem& item) { items.push_back(&item); }
    void Clear() { items.clear(); }
    const std::vector<TMenuItem*>& Items() const { return items; }
    bool IsSubMenu() const { return !items.empty() || OnPopup != nullptr; }
    bool IsSeparator() const { return Caption == "-"; }

    // Sets the check mark, at once where it is shown.
    void SetChecked(bool value)
    {
        if (Checked == value)
            return;
        Checked = value;
        if (Changed)
            Changed();
    }

    // What choosing the item does: nothing when it is disabled; else the check mark turns
    // over (with AutoCheck) and the handler runs.
    void Click()
    {
        if (!Enabled)
            return;
        if (AutoCheck)
            SetChecked(!Checked);
        if (OnClick)
            OnClick();
    }

private:
    std::vector<TMenuItem*> items;
};

// The menu bar of a form: its top-level items, each a sub-menu. The form builds its bar
// from the items as they stand when it is given the menu.
class TMainMenu {
public:
    void Add(TMenuItem& item) { items.push_back(&item); }
    const std::vector<TMenuItem*>& Items() const { return items; }

private:
    std::vector<TMenuItem*> items;
};

// A named command that menu items and buttons could share. An action linked to nothing still
// owns its shortcut, so that pressing it does nothing rather than reach the form's key
// handler; a shortcut that the menu already has belongs to the menu.
class TAction {
public:
    std::string Category;
    std::string Caption;
    std::string Hint;
    int ImageIndex = -1;
    TShortCut ShortCut = 0;
    std::function<void()> OnExecute;

    void Execute()
    {
        if (OnExecute)
            OnExecute();
    }
};

class TActionList {
public:
    void Add(TAction& action) { actions.push_back(&action); }
    const std::vector<TAction*>& Actions() const { return actions; }

private:
    std::vector<TAction*> actions;
};

}  // namespace quillet
