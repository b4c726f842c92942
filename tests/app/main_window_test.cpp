// The main window's menu, tool bar and shortcuts, as the user reaches the commands.

#include "view/form1.h"

#include "platform/form_window.h"
#include "support/scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace quillet {
namespace {

// The save question as ScriptedDialogs records it: kind, buttons in brackets, then the message.
// Tests compare it whole, so a change to the wording or to the set of buttons fails them.
const std::string Prompt = "MessageDlg warning [Yes No Cancel]: Сохранить изменения?";

// make_unique runs only the C++ constructor, so AfterConstruction is called here as the second
// step, before a test looks at menus, settings or tool buttons. The window is not shown; tests
// that send shortcuts call Show themselves.
std::unique_ptr<TForm1> CreatedWindow()
{
    auto form = std::make_unique<TForm1>();
    form->AfterConstruction();
    return form;
}

// The shown menu: each top-level item's text, then its items' texts with their shortcuts,
// "(off)" for a disabled one.
std::vector<std::string> ShownMenu(const TForm1& form)
{
    // The result is one flat list in display order, so a single comparison catches an item that
    // was added, renamed, moved or given another key. Items are told from top-level entries only
    // by their two leading spaces. Each top-level action must own a menu, because top->menu() is
    // used unchecked.
    std::vector<std::string> lines;
    for (QAction* top : form.Window().menuBar->actions()) {
        lines.push_back(top->text().toStdString());
        for (QAction* item : top->menu()->actions()) {
            std::string line = "  ";
            line += item->isSeparator() ? "-" : item->text().toStdString();
            // toString gives Qt's portable form, so the expected text does not depend on the
            // desktop or language. A two-key shortcut comes out with a comma, as in "Ctrl+K,
            // Ctrl+J".
            if (!item->shortcut().isEmpty())
                line += ' ' + item->shortcut().toString().toStdString();
            if (!item->isEnabled())
                line += " (off)";
            lines.push_back(line);
        }
    }
    return lines;
}

// Finds an item by its exact text, including the "&" mnemonic marks: "&New" matches, "New" does
// not. Only the items directly under a top-level menu are searched, the first match wins, and the
// result is null when there is none. Most callers trigger the result at once, so a renamed item
// has to be renamed there too.
QAction* ShownItem(const TForm1& form, const QString& text)
{
    for (QAction* top : form.Window().menuBar->actions()) {
        for (QAction* item : top->menu()->actions()) {
            if (item->text() == text)
                return item;
        }
    }
    return nullptr;
}

TEST(MainWindow, HasTheFileEditSearchViewAndHelpMenus)
{
    // The expected list describes a window with no file opened and nothing edited, which is why
    // Undo, Redo and Paste carry "(off)".
    auto form = CreatedWindow();
    EXPECT_EQ(ShownMenu(*form), (std::vector<std::string>{
                                    "&File", "  &New Ctrl+N", "  &Open Ctrl+O",
                                    "  Open &Recent", "  &Close",
                                    "  -", "  &Save Ctrl+S", "  Save &As...", "  -",
                                    "  E&xit", "Edit", "  &Undo Ctrl+Z (off)",
                                    "  &Redo Ctrl+Y (off)", "  -", "  Cut Ctrl+X",
                                    "  Copy Ctrl+C", "  Paste Ctrl+V (off)", "  Delete",
                                    "  -", "  Toggle &Comment Ctrl+/",
                                    // No "&" on these two: Alt with a letter types it.
                                    "Search", "  &Find... Ctrl+F", "  Find &Next F3",
                                    "  Find &Previous Shift+F3", "  &Replace... Ctrl+H", "  -",
                                    "  &Go to Line... Ctrl+G", "  -",
                                    "  Ne&xt Problem F8", "  Pre&vious Problem Shift+F8",
                                    "  Go to &Definition F12", "  &Back Ctrl+Alt+-",
                                    "View", "  &Expand Block Ctrl+Shift+]",
                                    "  &Collapse Block Ctrl+Shift+[",
                                    "  Expand Block and &Subtree Ctrl+K, Ctrl+]", "  -",
                                    "  Expand &All Ctrl+K, Ctrl+J",
                                    "  C&ollapse All Ctrl+K, Ctrl+0", "  -",
                                    "  Syntax Colours",
                                    "Settings", "  Keep the layout of unedited code",
                                    "Help", "  About . . ."}));
}

// One row of the settings test. The caption finds the menu item, while section and key say where
// the value stands in the file. The value member is a plain function pointer, so the lambdas given
// for it cannot capture anything and get the form as an argument.
struct SettingItem {
    const char* caption;
    const char* section;  // of the settings file
    const char* key;
    bool (*value)(const TForm1& form);  // what the window makes of it
};

// The check items follow the settings file, off when it says nothing, and write it back when
// they are chosen.
TEST(MainWindow, SettingItemsFollowAndWriteTheSettingsFile)
{
    const SettingItem items[] = {
        {"Keep the layout of unedited code", "Save", "keepLayout",
         [](const TForm1& form) { return form.document.keepLayout; }},
        {"Syntax Colours", "View", "syntaxColours",
         [](const TForm1& form) { return form.syntaxColours == 1; }},
    };
    // mkdtemp writes the unique name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/quillet-settings-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because the setenv below may invalidate what getenv returned. Afterwards
    // the saved pointer only tells whether the variable was set at all.
    const std::string savedValue = saved != nullptr ? saved : "";
    // This must come before any window is created, so that the settings are read from and written
    // to the temporary folder and not the user's own.
    setenv("XDG_CONFIG_HOME", folder, 1);
    const std::string file = std::string(folder) + "/quillet/quillet.conf";
    for (const SettingItem& setting : items) {
        SCOPED_TRACE(setting.caption);
        const std::string key = setting.key;
        // Each setting is tried from both sides: with no settings file, where it must be off and
        // choosing it writes "=true", and with a file saying true, where choosing it must write an
        // explicit "=false".
        for (const bool start : {false, true}) {
            // This removes the temporary folder itself too. In the pass without a file, the window
            // therefore has to create the folders as well as the file when the item is chosen.
            std::filesystem::remove_all(folder);
            if (start) {
                std::filesystem::create_directories(std::string(folder) + "/quillet");
                std::ofstream(file) << "[" << setting.section << "]\n" << key << "=true\n";
            }
            auto form = CreatedWindow();
            QAction* item = ShownItem(*form, QString::fromUtf8(setting.caption));
            ASSERT_NE(item, nullptr);
            EXPECT_TRUE(item->isCheckable());
            EXPECT_EQ(item->isChecked(), start);
            EXPECT_EQ(setting.value(*form), start);
            item->trigger();
            EXPECT_EQ(item->isChecked(), !start);
            EXPECT_EQ(setting.value(*form), !start);
            // The form is still alive here, so the value must have reached the file when the item
            // was chosen and not when the window is destroyed.
            std::ifstream in(file);
            const std::string text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            EXPECT_NE(text.find(key + (start ? "=false" : "=true")), std::string::npos)
                << text;
        }
    }
    // An unset variable is unset again, not left as an empty string, so later tests see the
    // environment as it was.
    if (saved != nullptr)
        setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(folder);
}

// Each command is led to its first dialog and cancelled there. The recorded dialog shows that the
// command ran, while the cancel keeps it from replacing the document, so one window serves all the
// rows.
TEST(MainWindow, MenuItemsAndToolButtonsRunTheirCommands)
{
    testing::ScriptedDialogs dialogs;
    auto form = CreatedWindow();
    // A modified document makes New, Close and Exit ask about saving first; Cancel then stops
    // them.
    auto modifiedAnswerCancel = [&] {
        form->modified = 1;
        dialogs.Answer(mrCancel);
    };
    // The document must count as unmodified here, or Open would ask about saving before it reached
    // the file dialog.
    auto unmodifiedCancelFile = [&] {
        form->modified = 0;
        dialogs.CancelFile();
    };
    // prepare sets the state and queues the answer, and use then triggers the command. An asked
    // text ending in "*" is compared only up to the star. The lambdas capture the form and the
    // dialogs, hence std::function.
    struct Way {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> use;
        std::string asked;
    };
    const QList<QToolButton*> buttons =
        form->ToolBar1.Peer()->widget->findChildren<QToolButton*>();
    // The buttons are used by position: 0 is New, 1 is Open and, in the save test, 2 is Save. The
    // count is checked before any of them is indexed.
    ASSERT_EQ(buttons.size(), 3);
    for (QToolButton* button : buttons)
        EXPECT_FALSE(button->icon().isNull());
    const Way ways[] = {
        {"New item", modifiedAnswerCancel, [&] { ShownItem(*form, "&New")->trigger(); }, Prompt},
        {"Close item", modifiedAnswerCancel, [&] { ShownItem(*form, "&Close")->trigger(); },
         Prompt},
        {"New button", modifiedAnswerCancel, [&] { buttons[0]->click(); }, Prompt},
        {"Open item", unmodifiedCancelFile, [&] { ShownItem(*form, "&Open")->trigger(); },
         "Open: *"},
        {"Open button", unmodifiedCancelFile, [&] { buttons[1]->click(); }, "Open: *"},
        {"Save As item", unmodifiedCancelFile,
         [&] { ShownItem(*form, "Save &As...")->trigger(); }, "Save: *"},
        {"Exit item", modifiedAnswerCancel, [&] { ShownItem(*form, "E&xit")->trigger(); },
         Prompt},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // The dialogs object is shared by all rows, so the record is emptied to make the count of
        // one below hold for this row alone.
        dialogs.asked.clear();
        way.prepare();
        way.use();
        ASSERT_EQ(dialogs.asked.size(), 1u);
        const std::string& asked = dialogs.asked[0];
        // For "Open: *", seven characters, the first six, "Open: ", must begin the recorded text;
        // whatever follows them is free.
        if (way.asked.ends_with('*'))
            EXPECT_TRUE(asked.starts_with(way.asked.substr(0, way.asked.size() - 1))) << asked;
        else
            EXPECT_EQ(asked, way.asked);
        // Nothing may stay queued, or the next row's command would receive this row's answer.
        EXPECT_EQ(dialogs.Unused(), 0u);
    }
    EXPECT_EQ(form->ToolButton9.ImageIndex, 6);
    EXPECT_EQ(form->ToolButton1.ImageIndex, 7);
    EXPECT_EQ(form->ToolButton2.ImageIndex, 8);
}

TEST(MainWindow, SaveItemAndButtonWriteTheFile)
{
    testing::ScriptedDialogs dialogs;
    auto form = CreatedWindow();
    const std::string path = ::testing::TempDir() + "quillet-save-item.cpp";
    // With a file name already set, Save has no need to ask for one, so no dialog may appear.
    form->fileName = path;
    form->modified = 1;
    ShownItem(*form, "&Save")->trigger();
    EXPECT_EQ(form->modified, 0);
    EXPECT_TRUE(dialogs.asked.empty());
    // The file is removed before the button is tried, so the successful remove at the end proves
    // that the button wrote it again.
    std::remove(path.c_str());
    form->modified = 1;
    form->ToolBar1.Peer()->widget->findChildren<QToolButton*>().at(2)->click();
    EXPECT_EQ(form->modified, 0);
    EXPECT_EQ(std::remove(path.c_str()), 0);
}

TEST(MainWindow, ControlShortcutsReachTheMenuAndControlMDoesNothing)
{
    testing::ScriptedDialogs dialogs;
    auto form = CreatedWindow();
    form->Show();
    form->Window().activateWindow();
    // Qt delivers window shortcuts only in the active window, so the key clicks have to wait for
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form->Window()));
    QWidget* client = form->Window().client;

    form->modified = 1;
    dialogs.Answer(mrCancel);
    QTest::keyClick(client, Qt::Key_N, Qt::ControlModifier);
    // The answers are queued one at a time, each before the key that uses it: Cancel for the save
    // question of Ctrl+N, then a cancelled file dialog for Ctrl+O. That makes the two dialogs
    // counted below.
    dialogs.CancelFile();
    form->modified = 0;
    QTest::keyClick(client, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(dialogs.asked.size(), 2u);
    EXPECT_EQ(dialogs.Unused(), 0u);

    const std::string path = ::testing::TempDir() + "quillet-ctrl-s.cpp";
    form->fileName = path;
    form->modified = 1;
    QTest::keyClick(client, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(form->modified, 0);
    EXPECT_EQ(std::remove(path.c_str()), 0);

    // Ctrl+M belongs to an action linked to nothing: no command, and no key for the form.
    struct KeyCounter : QObject {
        // Counts the presses of M that arrive at the client widget. A key taken as a shortcut
        // never arrives as a KeyPress, so the count tells the two cases apart. Returning false
        // lets the event go on to the widget.
        int mKeys = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress &&
                static_cast<QKeyEvent*>(event)->key() == Qt::Key_M)
                ++mKeys;
            return false;
        }
    } counter;
    client->installEventFilter(&counter);
    // With the document marked as modified, a command that would discard it has to ask, and the
    // emptied record would show that.
    form->modified = 1;
    dialogs.asked.clear();
    QTest::keyClick(client, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(counter.mKeys, 0);
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_EQ(form->modified, 1);
    EXPECT_EQ(form->Caption(), "Noname.cpp");
    // The plain key is the counter-check: it raises the count to 1, which shows that the filter
    // works and that the 0 above means something.
    QTest::keyClick(client, Qt::Key_M);
    EXPECT_EQ(counter.mKeys, 1);
    client->removeEventFilter(&counter);
    form->modified = 0;
    form->Hide();
}

// The keys of the Search and View menus, as the window system delivers them.
TEST(MainWindow, SearchAndViewShortcutsReachTheirCommands)
{
    testing::ScriptedDialogs dialogs;
    auto form = CreatedWindow();
    const std::string path = ::testing::TempDir() + "quillet-shortcuts.c";
    std::ofstream(path, std::ios::binary) << "int a;\n"
                                             "void f()\n"
                                             "{\n"
                                             "    if (a)\n"
                                             "    {\n"
                                             "        target = 1;\n"
                                             "    }\n"
                                             "}\n"
                                             "int target;\n";
    // OpenFile returns false on success. The document is then in memory, so the file can be
    // removed at once.
    ASSERT_FALSE(form->OpenFile(path));
    std::remove(path.c_str());
    form->Show();
    form->Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form->Window()));
    QWidget* client = form->Window().client;
    // The first block is "int a;", so the next one is f, and f->firstSub is the "if (a)" block.
    // The pointer stays usable because the test only moves the cursor and folds; it does not edit
    // the text.
    Node* f = form->document.root.firstSub->next;
    const auto line = [&] { return form->curLine->text.str(); };

    // Ctrl+F: the bar takes the keys; Enter finds, Escape gives the keys back to the tree.
    QTest::keyClick(client, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(form->FindBar1.Visible());
    // keyClick delivers to the widget it is given, so the typing goes to whichever widget has the
    // focus, after a check that it lies inside the find bar.
    QWidget* field = QApplication::focusWidget();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(form->FindBar1.Peer()->widget->isAncestorOf(field));
    QTest::keyClicks(field, "target");
    EXPECT_EQ(form->FindBar1.Text(), "target");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(line(), "target = 1;");
    // The match was inside collapsed blocks, so finding it must also have opened f.
    EXPECT_EQ(f->state, StateExpanded);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(line(), "int target;");
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(line(), "target = 1;");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(form->FindBar1.Visible());
    EXPECT_EQ(QApplication::focusWidget(), client);
    // F3 and Shift+F3 from the tree look for the last text again.
    QTest::keyClick(client, Qt::Key_F3);
    EXPECT_EQ(line(), "int target;");
    QTest::keyClick(client, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(line(), "target = 1;");

    // Ctrl+Shift+[ closes the block around the cursor, Ctrl+Shift+] opens the cursor's.
    QTest::keyClick(client, Qt::Key_BracketLeft, Qt::ControlModifier | Qt::ShiftModifier);
    // The cursor stood on a line that is now hidden, so it moves up to the head of the closed
    // block.
    EXPECT_EQ(line(), "if (a)");
    EXPECT_EQ(form->curNode->state, StateCollapsed);
    QTest::keyClick(client, Qt::Key_BracketRight, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form->curNode->state, StateExpanded);

    // Two-key shortcuts after Ctrl+K.
    QTest::keyClick(client, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(client, Qt::Key_0, Qt::ControlModifier);
    // Collapse All hides the "if" block as well, so this time the cursor ends on the head of the
    // outermost block, f.
    EXPECT_EQ(f->state, StateCollapsed);
    EXPECT_EQ(line(), "void f()");
    QTest::keyClick(client, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(client, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(f->state, StateExpanded);
    EXPECT_EQ(f->firstSub->state, StateExpanded);
    // Everything is collapsed again first; otherwise the blocks would still be open from Expand
    // All and the subtree command would prove nothing.
    QTest::keyClick(client, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(client, Qt::Key_0, Qt::ControlModifier);
    QTest::keyClick(client, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(client, Qt::Key_BracketRight, Qt::ControlModifier);
    EXPECT_EQ(f->state, StateExpanded);
    EXPECT_EQ(f->firstSub->state, StateExpanded);
    // Ctrl+0 alone is no command.
    QTest::keyClick(client, Qt::Key_0, Qt::ControlModifier);
    // f is open at this point, so a Collapse All run by Ctrl+0 alone would show here.
    EXPECT_EQ(f->state, StateExpanded);

    // Ctrl+G asks for the line.
    dialogs.Enter("9");
    QTest::keyClick(client, Qt::Key_G, Qt::ControlModifier);
    // Lines are counted as in the source, with the brace lines included and whatever is folded, so
    // 9 is the last line of the file.
    EXPECT_EQ(line(), "int target;");
    EXPECT_EQ(dialogs.Unused(), 0u);
    form->modified = 0;
    form->Hide();
}

}  // namespace
}  // namespace quillet
