#pragma once

#include <string>
#include <vector>

namespace quillet {

// Kinds of message box, by the picture they show.
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons of a message box, as a set.
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbYes = 1u << 0;
constexpr TMsgDlgButtons mbNo = 1u << 1;
constexpr TMsgDlgButtons mbOK = 1u << 2;
constexpr TMsgDlgButtons mbCancel = 1u << 3;

// What a modal box or window ended with. Closing a box without a button is Cancel.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

// The choice of a file by name. Filter lists "label|pattern" pairs joined by "|", as
// "C Files (*.c)|*.c|All Files (*.*)|*.*"; FilterIndex counts them from 1. The open dialog
// accepts names of files that do not exist, the save dialog names existing files without
// asking, and neither adds an extension.
class TFileDialog {
public:
    virtual ~TFileDialog() = default;

    std::string Filter;
    int FilterIndex = 1;
    // The chosen path after Execute, in the file system's own encoding; where the next
    // Execute starts.
    std::string FileName;

    // Shows the dialog; true when the user chose a name, which is then in FileName.
    virtual bool Execute() = 0;
};

// The choices of a Filter as the file dialogs here list them: "label (patterns)", with
// "*.*", which matches every name where the program comes from, as "*".
std::vector<std::string> FileDialogChoices(const std::string& filter);

class TOpenDialog : public TFileDialog {
public:
    bool Execute() override;
};

class TSaveDialog : public TFileDialog {
public:
    bool Execute() override;
};

// Every question and message of the program goes through one object: the platform's own
// shows real dialogs; tests install one that answers from a script. All texts are
// UTF-8, like every text of the program.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Returns the modal result of the button chosen.
    virtual int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                           int helpContext) = 0;
    // A message with an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    virtual bool ExecuteOpen(TOpenDialog& dialog) = 0;
    virtual bool ExecuteSave(TSaveDialog& dialog) = 0;
    // Asks for one line of text, showing `value` first; true when the user confirmed, with
    // the answer in `value`. Dialogs that cannot ask answer as if cancelled.
    virtual bool InputQuery(const std::string& caption, const std::string& prompt,
                            std::string& value)
    {
        (void)caption, (void)prompt, (void)value;
        return false;
    }
    // A question with buttons named for what they do, `buttons` from left to right;
    // `defaultButton` is the one that Return presses. Returns the index of the button chosen,
    // or -1 when the box was closed without one. Dialogs that cannot ask return -1.
    virtual int AskChoice(const std::string& text, TMsgDlgType type,
                          const std::vector<std::string>& buttons, int defaultButton)
    {
        (void)text, (void)type, (void)buttons, (void)defaultButton;
        return -1;
    }
};

// The dialogs in use.
Dialogs& InstalledDialogs();
// Makes `dialogs` the ones in use and returns those it replaces; null puts back the
// platform's own.
Dialogs* InstallDialogs(Dialogs* dialogs);

int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
               int helpContext);
void ShowMessage(const std::string& text);
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
int AskChoice(const std::string& text, TMsgDlgType type, const std::vector<std::string>& buttons,
              int defaultButton);

}  // namespace quillet
