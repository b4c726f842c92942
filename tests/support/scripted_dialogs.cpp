#include "support/scripted_dialogs.h"

#include "platform/cp1251.h"

#include <gtest/gtest.h>

namespace quillet::testing {

std::string Utf8From1251(const std::string& text)
{
    std::string result;
    for (char byte : text) {
        const char32_t c = UnicodeFrom1251(static_cast<unsigned char>(byte));
        if (c < 0x80) {
            result += static_cast<char>(c);
        } else if (c < 0x800) {
            result += static_cast<char>(0xC0 | c >> 6);
            result += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            result += static_cast<char>(0xE0 | c >> 12);
            result += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            result += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return result;
}

ScriptedDialogs::ScriptedDialogs() : previous(InstallDialogs(this)) {}

ScriptedDialogs::~ScriptedDialogs()
{
    InstallDialogs(previous);
}

void ScriptedDialogs::Answer(int modalResult)
{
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

bool ScriptedDialogs::InputQuery(const std::string& caption, const std::string& prompt,
                                 std::string& value)
{
    asked.push_back("InputQuery " + Utf8From1251(caption) + ": " + Utf8From1251(prompt) + " [" +
                    Utf8From1251(value) + "]");
    if (answers.empty() || !answers.front().isInput) {
        ADD_FAILURE() << "no scripted text for: " << asked.back();
        return false;
    }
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
    asked.push_back(entry + ": " + Utf8From1251(text));
    if (answers.empty() || answers.front().isFile || answers.front().isInput) {
        ADD_FAILURE() << "no scripted answer for: " << asked.back();
        return mrCancel;
    }
    const int result = answers.front().modalResult;
    answers.pop_front();
    return result;
}

void ScriptedDialogs::ShowMessage(const std::string& text)
{
    asked.push_back("ShowMessage: " + Utf8From1251(text));
}

bool ScriptedDialogs::ExecuteFile(TFileDialog& dialog, const char* kind)
{
    asked.push_back(std::string(kind) + ": " + Utf8From1251(dialog.Filter));
    lastFilter = dialog.Filter;
    lastFilterIndex = dialog.FilterIndex;
    if (answers.empty() || !answers.front().isFile) {
        ADD_FAILURE() << "no scripted file for: " << asked.back();
        return false;
    }
    const Reply reply = answers.front();
    answers.pop_front();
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
