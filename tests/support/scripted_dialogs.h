#pragma once

#include "platform/dialogs.h"

#include <deque>
#include <string>
#include <vector>

namespace quillet::testing {

// Dialogs that answer from a script and write down what was asked, so that tests drive the
// program's questions without a screen. While alive it is the program's dialogs. A question
// with no answer left, or with an answer of the wrong kind, fails the test and is cancelled.
class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // The next message box ends with `modalResult` (mrYes, mrNo, mrCancel, mrOk).
    void Answer(int modalResult);
    // The next file dialog returns `path`.
    void ChooseFile(const std::string& path);
    // The next file dialog is cancelled.
    void CancelFile();
    // The next question for a line of text is answered with `text` (UTF-8).
    void Enter(const std::string& text);
    // The next question for a line of text is cancelled.
    void CancelInput();
    // The next question with buttons of its own ends with the button at `index` (-1: the
    // box is closed without one).
    void Choose(int index);

    // What was asked, one entry a question, texts in UTF-8:
    //   "MessageDlg warning [Yes No Cancel]: text", "ShowMessage: text",
    //   "Open: label|pattern|...", "Save: ...", "InputQuery Caption: prompt [shown value]",
    //   "AskChoice warning [First* Second]: text" (the default button starred).
    std::vector<std::string> asked;
    // The filter and its preselected choice of the last file dialog shown.
    std::string lastFilter;
    int lastFilterIndex = 0;
    // Answers not used yet.
    std::size_t Unused() const { return answers.size(); }

    int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                   int helpContext) override;
    void ShowMessage(const std::string& text) override;
    bool ExecuteOpen(TOpenDialog& dialog) override;
    bool ExecuteSave(TSaveDialog& dialog) override;
    bool InputQuery(const std::string& caption, const std::string& prompt,
                    std::string& value) override;
    int AskChoice(const std::string& text, TMsgDlgType type,
                  const std::vector<std::string>& buttons, int defaultButton) override;

private:
    struct Reply {
        bool isFile = false;
        bool isInput = false;
        int modalResult = mrCancel;  // for a choice, the index of the button
        bool chosen = false;
        std::string path;  // the file chosen, or the text entered
        bool isChoice = false;
    };
    bool ExecuteFile(TFileDialog& dialog, const char* kind);

    std::deque<Reply> answers;
    Dialogs* previous;
};

}  // namespace quillet::testing
