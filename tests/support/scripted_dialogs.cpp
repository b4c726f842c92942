/*
 * Plays back a queue of replies to the program's dialogs for as long as the object lives. The
 * scripting calls append replies tagged with the kind of question they fit. A question first
 * writes itself to `asked`, then, unless it is a plain message, looks at the front reply alone. So
 * replies must be scripted in the order the questions come.
 */
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace quillet::testing {

ScriptedDialogs::ScriptedDialogs() : previous(InstallDialogs(this)) {}

ScriptedDialogs::~ScriptedDialogs()
{
    InstallDialogs(previous);
}

void ScriptedDialogs::Answer(int modalResult)
{
    // With no kind flag set, the reply counts as one for a message box.
    answers.push_back({false, false, modalResult, false, {}});
}

void ScriptedDialogs::ChooseFile(const std::string& path)
{
    answers.push_back({true, false, mrNone, true, path});
}

void ScriptedDialogs::CancelFile()
{
    answers.push_back({true, false, mrNone, false, {}});
}

void ScriptedDialogs::Enter(const std::string& text)
{
    answers.push_back({false, true, mrOk, true, text});
}

void ScriptedDialogs::CancelInput()
{
    answers.push_back({false, true, mrCancel, false, {}});
}

void ScriptedDialogs::Choose(int index)
{
    // The index travels in `modalResult`; the last `true` sets `isChoice`.
    answers.push_back({false, false, index, false, {}, true});
}

int ScriptedDialogs::AskChoice(const std::string& text, TMsgDlgType type,
                               const std::vector<std::string>& buttons, int defaultButton)
{
    // Indexed by the value of `type`, so the order must follow the enumeration.
    const char* const types[] = {"warning", "error", "information", "confirmation", "custom"};
    std::string entry = std::string("AskChoice ") + types[static_cast<int>(type)] + " [";
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Buttons Save and Discard with default 1 give "[Save Discard*]"; a default of -1 stars
        // none.
        entry += (i == 0 ? "" : " ") + buttons[i];
        if (static_cast<int>(i) == defaultButton)
            entry += '*';
    }
    asked.push_back(entry + "]: " + text);
    // An unfitting reply stays at the front, so `Unused` still counts it and a later question of
    // its kind can take it.
    if (answers.empty() || !answers.front().isChoice) {
        ADD_FAILURE() << "no scripted choice for: " << asked.back();
        return -1;
    }
    const int index = answers.front().modalResult;
    answers.pop_front();
    return index;
}

bool ScriptedDialogs::InputQuery(const std::string& caption, const std::string& prompt,
                                 std::string& value)
{
    asked.push_back("InputQuery " + caption + ": " + prompt + " [" + value + "]");
    if (answers.empty() || !answers.front().isInput) {
        ADD_FAILURE() << "no scripted text for: " << asked.back();
        return false;
    }
    // Copied, because `pop_front` destroys the element that a reference would point to.
    const Reply reply = answers.front();
    answers.pop_front();
    if (reply.chosen)
        value = reply.path;
    return reply.chosen;
}

int ScriptedDialogs::MessageDlg(const std::string& text, TMsgDlgType type,
                                TMsgDlgButtons buttons, int helpContext)
{
    const char* const types[] = {"warning", "error", "information", "confirmation", "custom"};
    std::string entry = std::string("MessageDlg ") + types[static_cast<int>(type)] + " [";
    // The table's order, not the caller's, fixes the order in the entry: mbCancel | mbYes reads
    // "[Yes Cancel]".
    const std::pair<TMsgDlgButtons, const char*> names[] = {
        {mbYes, "Yes"}, {mbNo, "No"}, {mbOK, "OK"}, {mbCancel, "Cancel"}};
    bool first = true;
    for (const auto& [flag, name] : names) {
        if (buttons & flag) {
            if (!first)
                entry += ' ';
            entry += name;
            first = false;
        }
    }
    entry += "]";
    if (helpContext != 0)
        entry += " help " + std::to_string(helpContext);
    asked.push_back(entry + ": " + text);
    // Message box replies have no flag of their own, so the three other kinds are ruled out.
    if (answers.empty() || answers.front().isFile || answers.front().isInput ||
        answers.front().isChoice) {
        ADD_FAILURE() << "no scripted answer for: " << asked.back();
        return mrCancel;
    }
    const int result = answers.front().modalResult;
    answers.pop_front();
    return result;
}

void ScriptedDialogs::ShowMessage(const std::string& text)
{
    asked.push_back("ShowMessage: " + text);
}

bool ScriptedDialogs::ExecuteFile(TFileDialog& dialog, const char* kind)
{
    asked.push_back(std::string(kind) + ": " + dialog.Filter);
    // Kept before the reply is checked, so a test can read them even after a cancelled dialog.
    lastFilter = dialog.Filter;
    lastFilterIndex = dialog.FilterIndex;
    if (answers.empty() || !answers.front().isFile) {
        ADD_FAILURE() << "no scripted file for: " << asked.back();
        return false;
    }
    const Reply reply = answers.front();
    answers.pop_front();
    // On a cancel `FileName` keeps what the caller put there.
    if (reply.chosen)
        dialog.FileName = reply.path;
    return reply.chosen;
}

bool ScriptedDialogs::ExecuteOpen(TOpenDialog& dialog)
{
    return ExecuteFile(dialog, "Open");
}

bool ScriptedDialogs::ExecuteSave(TSaveDialog& dialog)
{
    return ExecuteFile(dialog, "Save");
}

}  // namespace quillet::testing
