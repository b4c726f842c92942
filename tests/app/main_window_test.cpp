// The main window's menu, tool bar and shortcuts, as the user reaches the commands.

#include "view/form1.h"

#include "platform/form_window.h"
#include "support/scripted_dialogs.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillet {
namespace {

const std::string Prompt = "MessageDlg warning [Yes No Cancel]: Сохранить изменения?";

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
    std::vector<std::string> lines;
    for (QAction* top : form.Window().menuBar->actions()) {
        lines.push_back(top->text().toStdString());
        for (QAction* item : top->menu()->actions()) {
            std::string line = "  ";
            line += item->isSeparator() ? "-" : item->text().toStdString();
            if (!item->shortcut().isEmpty())
                line += ' ' + item->shortcut().toString().toStdString();
            if (!item->isEnabled())
                line += " (off)";
            lines.push_back(line);
        }
    }
    return lines;
}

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

TEST(MainWindow, HasTheFileEditAndHelpMenus)
{
    auto form = CreatedWindow();
    EXPECT_EQ(ShownMenu(*form), (std::vector<std::string>{
                                    "&File", "  &New Ctrl+N", "  &Open Ctrl+O", "  &Close",
                                    "  -", "  &Save Ctrl+S", "  Save &As...", "  -",
                                    "  E&xit", "Edit", "  &Undo Ctrl+Z (off)",
                                    "  &Redo Ctrl+Y (off)", "  -", "  Cut Ctrl+X", "  Copy Ctrl+C",
                                    "  Paste Ctrl+V (off)", "  Delete", "Help",
                                    "  About . . ."}));
}

TEST(MainWindow, MenuItemsAndToolButtonsRunTheirCommands)
{
    testing::ScriptedDialogs dialogs;
    auto form = CreatedWindow();
    auto modifiedAnswerCancel = [&] {
        form->modified = 1;
        dialogs.Answer(mrCancel);
    };
    auto unmodifiedCancelFile = [&] {
        form->modified = 0;
        dialogs.CancelFile();
    };
    struct Way {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> use;
        std::string asked;
    };
    const QList<QToolButton*> buttons =
        form->ToolBar1.Peer()->widget->findChildren<QToolButton*>();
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
        dialogs.asked.clear();
        way.prepare();
        way.use();
        ASSERT_EQ(dialogs.asked.size(), 1u);
        const std::string& asked = dialogs.asked[0];
        if (way.asked.ends_with('*'))
            EXPECT_TRUE(asked.starts_with(way.asked.substr(0, way.asked.size() - 1))) << asked;
        else
            EXPECT_EQ(asked, way.asked);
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
    form->fileName = path;
    form->modified = 1;
    ShownItem(*form, "&Save")->trigger();
    EXPECT_EQ(form->modified, 0);
    EXPECT_TRUE(dialogs.asked.empty());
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form->Window()));
    QWidget* client = form->Window().client;

    form->modified = 1;
    dialogs.Answer(mrCancel);
    QTest::keyClick(client, Qt::Key_N, Qt::ControlModifier);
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
    form->modified = 1;
    dialogs.asked.clear();
    QTest::keyClick(client, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(counter.mKeys, 0);
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_EQ(form->modified, 1);
    EXPECT_EQ(form->Caption(), "Noname.cpp");
    QTest::keyClick(client, Qt::Key_M);
    EXPECT_EQ(counter.mKeys, 1);
    client->removeEventFilter(&counter);
    form->modified = 0;
    form->Hide();
}

}  // namespace
}  // namespace quillet
