/*
 * Shows the program's message boxes, questions and file dialogs through one replaceable object.
 * The free functions and the Execute methods hold no dialog code: each forwards to whatever
 * InstalledDialogs() returns at that moment. By default that is a Qt implementation, which builds
 * a modal box, runs it and translates the outcome into the program's own result codes, indexes or
 * strings. Opening and saving share one routine, and the filter lists shown there and returned to
 * callers come from the same conversion.
 */
#include "platform/dialogs.h"

#include "platform/form_window.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace quillet {

namespace {

QString ApplicationTitle()
{
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Quillet") : name;
}

// The filter's "label|pattern" pairs as Qt's name filters. The platform we follow
// matches "*.*" against every name; here that is "*".
QStringList NameFilters(const std::string& filter)
{
    // An empty filter splits into a single empty part, which makes no pair, so the list comes out
    // empty. "C Files (*.c)|*.c|All Files (*.*)|*.*" gives "C Files (*.c)" and "All Files (*)".
    const QStringList parts = QStringFromText(filter).split('|');
    QStringList filters;
    // Steps over label and pattern together; a last label without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i].trimmed();
        // Qt reads the patterns from the last parentheses of the label.
        if (label.endsWith(')')) {
            // The label's own parentheses are cut off because the patterns are appended in new
            // ones below, and would otherwise be shown twice.
            const qsizetype open = label.lastIndexOf('(');
            if (open >= 0)
                label = label.left(open).trimmed();
        }
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            // Trimmed before the comparison, so that "*.c; *.*" is also recognised.
            pattern = pattern.trimmed();
            if (pattern == "*.*")
                pattern = "*";
        }
        filters << label + " (" + patterns.join(' ') + ")";
    }
    return filters;
}

// Runs the dialog for both opening and saving, with `mode` choosing the title and the accept
// button. FileName and FilterIndex are both input and output; they change only when the user
// accepts with a name chosen.
bool RunFileDialog(TFileDialog& dialog, QFileDialog::AcceptMode mode)
{
    const QString current = QString::fromUtf8(dialog.FileName);
    QFileDialog box(QApplication::activeWindow(),
                    mode == QFileDialog::AcceptOpen ? QStringLiteral("Open")
                                                    : QStringLiteral("Save As"));
    box.setAcceptMode(mode);
    // Lets the user type the name of a file that does not exist, for opening as well.
    box.setFileMode(QFileDialog::AnyFile);
    box.setOption(QFileDialog::DontConfirmOverwrite, true);
    // Starts in the folder of the current name, or in the working directory when there is none.
    box.setDirectory(current.isEmpty() ? QDir::currentPath()
                                       : QFileInfo(current).absolutePath());
    const QStringList filters = NameFilters(dialog.Filter);
    if (!filters.isEmpty()) {
        box.setNameFilters(filters);
        // FilterIndex counts from 1 and the list from 0: 2 selects filters[1]. A value outside the
        // list falls back to the first filter.
        const int index = dialog.FilterIndex >= 1 && dialog.FilterIndex <= filters.size()
                              ? dialog.FilterIndex
                              : 1;
        box.selectNameFilter(filters[index - 1]);
    }
    if (box.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = box.selectedFiles();
    if (chosen.isEmpty())
        return false;
    // Names go to the file system as it spells them.
    dialog.FileName = QFile::encodeName(chosen.first()).toStdString();
    // Looked up by text in the same list that was given to the box. If the text is not found,
    // FilterIndex keeps its old value.
    const qsizetype filterIndex = filters.indexOf(box.selectedNameFilter());
    if (filterIndex >= 0)
        dialog.FilterIndex = static_cast<int>(filterIndex) + 1;
    return true;
}

// The platform's own dialogs.
class ScreenDialogs : public Dialogs {
public:
    // Translates the type to an icon and title, the button set to Qt's buttons, and the button
    // pressed back to an mr constant. The help context is not used.
    int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                   int helpContext) override
    {
        (void)helpContext;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title = ApplicationTitle();
        switch (type) {
        case TMsgDlgType::mtWarning:
            icon = QMessageBox::Warning;
            title = QStringLiteral("Warning");
            break;
        case TMsgDlgType::mtError:
            icon = QMessageBox::Critical;
            title = QStringLiteral("Error");
            break;
        case TMsgDlgType::mtInformation:
            icon = QMessageBox::Information;
            title = QStringLiteral("Information");
            break;
        case TMsgDlgType::mtConfirmation:
            icon = QMessageBox::Question;
            title = QStringLiteral("Confirm");
            break;
        case TMsgDlgType::mtCustom:
            break;
        }
        // Pairs each flag with its Qt button, and the loop collects those whose bit is set: mbYes
        // | mbCancel is 9 and shows Yes and Cancel. A new flag needs an entry here and a case in
        // the switch on the result.
        const std::pair<TMsgDlgButtons, QMessageBox::StandardButton> known[] = {
            {mbYes, QMessageBox::Yes},
            {mbNo, QMessageBox::No},
            {mbOK, QMessageBox::Ok},
            {mbCancel, QMessageBox::Cancel},
        };
        QMessageBox::StandardButtons shown;
        for (const auto& [flag, standard] : known) {
            if (buttons & flag)
                shown |= standard;
        }
        // A set with no known flag still gets a button to close the box with.
        if (shown == QMessageBox::NoButton)
            shown = QMessageBox::Ok;
        QMessageBox box(icon, title, QStringFromText(text), shown, QApplication::activeWindow());
        switch (box.exec()) {
        case QMessageBox::Yes:
            return mrYes;
        case QMessageBox::No:
            return mrNo;
        case QMessageBox::Ok:
            return mrOk;
        // Cancel ends up here, as does every result other than Yes, No and OK.
        default:
            return mrCancel;
        }
    }

    void ShowMessage(const std::string& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), QStringFromText(text),
                        QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }

    bool ExecuteOpen(TOpenDialog& dialog) override
    {
        return RunFileDialog(dialog, QFileDialog::AcceptOpen);
    }

    bool ExecuteSave(TSaveDialog& dialog) override
    {
        return RunFileDialog(dialog, QFileDialog::AcceptSave);
    }

    // `value` fills the field at first and is overwritten only after the user accepts, so
    // cancelling preserves it.
    bool InputQuery(const std::string& caption, const std::string& prompt,
                    std::string& value) override
    {
        // Taken before the box runs, since the box itself becomes the active window; null when the
        // program has none active.
        QWidget* owner = QApplication::activeWindow();
        QInputDialog box(owner);
        box.setWindowTitle(QStringFromText(caption));
        box.setLabelText(QStringFromText(prompt));
        box.setTextValue(QStringFromText(value));
        box.setInputMode(QInputDialog::TextInput);
        const int result = box.exec();
        // Without a window manager nothing gives the window its keys back.
        if (owner != nullptr)
            owner->activateWindow();
        if (result != QDialog::Accepted)
            return false;
        value = TextFromQString(box.textValue());
        return true;
    }

    // Adds one button per caption and finds the answer by comparing pointers, so the result is an
    // index into `buttons` however Qt arranges them on the screen. Warnings get the warning icon
    // and every other type the question icon.
    int AskChoice(const std::string& text, TMsgDlgType type,
                  const std::vector<std::string>& buttons, int defaultButton) override
    {
        QWidget* owner = QApplication::activeWindow();
        QMessageBox box(type == TMsgDlgType::mtWarning ? QMessageBox::Warning
                                                        : QMessageBox::Question,
                        ApplicationTitle(), QStringFromText(text), QMessageBox::NoButton,
                        owner);
        // Kept in the order of `buttons`, so that a position here is the index to return.
        std::vector<QPushButton*> shown;
        for (const std::string& caption : buttons)
            shown.push_back(box.addButton(QStringFromText(caption), QMessageBox::ActionRole));
        // An index outside the list, such as -1, leaves the default to Qt.
        if (defaultButton >= 0 && defaultButton < static_cast<int>(shown.size()))
            box.setDefaultButton(shown[static_cast<std::size_t>(defaultButton)]);
        box.exec();
        if (owner != nullptr)
            owner->activateWindow();
        // If the clicked button is null or not in the list, the search runs to the end and gives
        // -1.
        const auto chosen = std::find(shown.begin(), shown.end(), box.clickedButton());
        return chosen == shown.end() ? -1 : static_cast<int>(chosen - shown.begin());
    }
};

ScreenDialogs screenDialogs;
// Never null: it starts at the built-in object, and InstallDialogs puts that back when given null.
// It does not own what it points to, so an installed object must outlive its time in use.
Dialogs* installed = &screenDialogs;

}  // namespace

// Uses the same conversion as the dialog itself, so entry FilterIndex - 1 here is the filter that
// the dialog selects.
std::vector<std::string> FileDialogChoices(const std::string& filter)
{
    std::vector<std::string> choices;
    for (const QString& choice : NameFilters(filter))
        choices.push_back(TextFromQString(choice));
    return choices;
}

// Passes itself along, so the installed dialogs read the filter and name from this object and
// write the answer into it.
bool TOpenDialog::Execute()
{
    return InstalledDialogs().ExecuteOpen(*this);
}

bool TSaveDialog::Execute()
{
    return InstalledDialogs().ExecuteSave(*this);
}

Dialogs& InstalledDialogs()
{
    return *installed;
}

// The returned pointer can be handed back later to restore the earlier dialogs, so replacements
// can be nested if they are undone in reverse order. Nothing is deleted here.
Dialogs* InstallDialogs(Dialogs* dialogs)
{
    Dialogs* previous = installed;
    installed = dialogs != nullptr ? dialogs : &screenDialogs;
    return previous;
}

// The installed object is looked up on every call, so a replacement takes effect from the next
// message on.
int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
               int helpContext)
{
    return InstalledDialogs().MessageDlg(text, type, buttons, helpContext);
}

void ShowMessage(const std::string& text)
{
    InstalledDialogs().ShowMessage(text);
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    return InstalledDialogs().InputQuery(caption, prompt, value);
}

}  // namespace quillet

namespace quillet {

// Returns -1 as well when the installed dialogs do not override AskChoice, so callers must treat
// -1 as no choice made.
int AskChoice(const std::string& text, TMsgDlgType type, const std::vector<std::string>& buttons,
              int defaultButton)
{
    return InstalledDialogs().AskChoice(text, type, buttons, defaultButton);
}

}  // namespace quillet
