// The window with the code model: without a usable clangd it says why once and works as
// before, a server that hangs is never waited for, and the problems' signs follow their lines
// while the tree is edited.

#include "app/code_model.h"
#include "model/rows.h"
#include "platform/keys.h"
#include "support/scripted_dialogs.h"
#include "view/form1.h"

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace quillet {
namespace {

namespace fs = std::filesystem;

class CodeModelWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int serial = 0;
        folder = fs::temp_directory_path() / ("quillet-code-model-" + std::to_string(getpid()) +
                                              "-" + std::to_string(++serial));
        fs::create_directories(folder);
        form = std::make_unique<TForm1>();
        form->AfterConstruction();
    }
    void TearDown() override
    {
        form.reset();
        unsetenv("QUILLET_CLANGD");
        fs::remove_all(folder);
    }

    std::string Write(const std::string& name, const std::string& text, bool program = false)
    {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        if (program)
            chmod(path.c_str(), 0755);
        return path;
    }

    // Runs the event loop until `done` holds; false after `seconds`.
    template <typename Condition>
    static bool WaitFor(Condition done, int seconds = 10)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > seconds * 1000)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    std::string NodePanel() { return form->StatusBar1.Panels(0).Text(); }

    fs::path folder;
    std::unique_ptr<TForm1> form;
    testing::ScriptedDialogs dialogs;
};

TEST_F(CodeModelWindow, WithoutAUsableServerTheStatusBarSaysWhyAndEditingGoesOn)
{
    const std::string dies = Write("dies", "#!/bin/sh\nexit 3\n", true);
    const std::string babbles =
        Write("babbles", "#!/bin/sh\nprintf 'Content-Length: many\\r\\n\\r\\n'\nexec sleep 60\n",
              true);
    const struct {
        const char* name;
        std::string program;  // QUILLET_CLANGD
        std::string file;
        std::string message;
    } cases[] = {
        {"not installed", "quillet-no-such-server", "a.cpp",
         "clangd is not installed: no problems or definitions are shown"},
        {"ended twice", dies, "a.cpp",
         "clangd stopped working: no problems or definitions are shown"},
        {"broke the protocol twice", babbles, "a.cpp",
         "clangd stopped working: no problems or definitions are shown"},
        {"not C or C++", dies, "notes.txt",
         "No problems or definitions: this is not a C or C++ file"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        setenv("QUILLET_CLANGD", item.program.c_str(), 1);
        form = std::make_unique<TForm1>();
        form->AfterConstruction();
        form->SetBounds(form->Left(), form->Top(), 800, 600);
        form->StartCodeModel();
        ASSERT_FALSE(form->OpenFile(Write(item.file, "int main()\n{\n    return 0;\n}\n")));
        ASSERT_TRUE(WaitFor([&] { return !form->codeModel->Unavailable().empty(); }));
        EXPECT_EQ(form->codeModel->Unavailable(), item.message);
        // Each command says it again; the keys edit as ever.
        form->NextProblem1Click();
        EXPECT_EQ(NodePanel(), item.message);
        form->GoToDefinition1Click();
        EXPECT_EQ(NodePanel(), item.message);
        std::uint16_t home = VK_HOME;
        form->FormKeyDown(home, 0);
        char typed = 'x';
        form->FormKeyPress(typed);
        EXPECT_EQ(form->curLine->text.str(), "xint main()");
    }
}

TEST_F(CodeModelWindow, AServerThatHangsIsNeverWaitedFor)
{
    setenv("QUILLET_CLANGD", Write("hangs", "#!/bin/sh\nexec sleep 60\n", true).c_str(), 1);
    form->StartCodeModel();
    ASSERT_FALSE(form->OpenFile(Write("a.cpp", "int f();\nint main()\n{\n    f();\n}\n")));
    QElapsedTimer clock;
    clock.start();
    form->GoToDefinition1Click();
    char typed = 'x';
    form->FormKeyPress(typed);
    WaitFor([] { return false; }, 1);  // the pause after typing passes; the text goes out
    form->GoToDefinition1Click();
    form->NextProblem1Click();
    EXPECT_EQ(NodePanel(), "No problems");
    form.reset();  // ends the server
    EXPECT_LT(clock.elapsed(), 4000);
}

TEST_F(CodeModelWindow, SignsFollowTheirLinesWhileTheTreeIsEditedAndGoWithThem)
{
    ASSERT_FALSE(form->OpenFile(Write("a.cpp", "int a;\nint b = c;\nint d = e;\n")));
    form->SetBounds(form->Left(), form->Top(), 800, 600);
    Node& root = form->document.root;
    Node* second = root.firstSub->next;
    Node* third = second->next;
    form->SetProblemMarks({{second, second->strings.first, Severity::Error, "c undeclared"},
                           {third, third->strings.first, Severity::Warning, "e unused"}});
    auto signAt = [&](int row) {
        // The middle of the sign at the row's right end.
        return form->Image1.Canvas.Pixels(form->drawRight - 8, 33 + (row - 1) * 18 + 8);
    };
    EXPECT_EQ(signAt(2), RGB(210, 30, 30));
    EXPECT_EQ(signAt(3), RGB(230, 150, 0));
    EXPECT_EQ(signAt(1), clWhite);

    // A new line above both moves them down a row.
    std::uint16_t key = VK_RETURN;
    form->FormKeyDown(key, 0);
    ASSERT_EQ(form->problemMarks.size(), 2u);
    EXPECT_EQ(RowNumber({form->problemMarks[0].node, form->problemMarks[0].line}), 3);
    EXPECT_EQ(signAt(3), RGB(210, 30, 30));
    EXPECT_EQ(signAt(4), RGB(230, 150, 0));
    EXPECT_EQ(signAt(2), clWhite);
    form->UpdateStatusAndCaret();
    EXPECT_NE(NodePanel().rfind("Error: ", 0), 0u) << "the cursor's row has no problem";

    // F8 goes to the error's row, and the status bar shows its message.
    form->NextProblem1Click();
    EXPECT_EQ(form->cursorRow, 3);
    form->UpdateStatusAndCaret();
    EXPECT_EQ(NodePanel(), "Error: c undeclared");

    // Its line deleted (Home, then Backspace twice joins it to the row above and then some),
    // the error goes; the warning stays on its line.
    const StringOfNode* warned = form->problemMarks[1].line;
    std::uint16_t end = VK_END;
    form->FormKeyDown(end, 0);
    for (int i = 0; i < 11; ++i) {
        std::uint16_t back = VK_BACK;
        form->FormKeyDown(back, 0);
    }
    ASSERT_EQ(form->problemMarks.size(), 1u);
    EXPECT_EQ(form->problemMarks[0].line, warned);
    EXPECT_EQ(form->problemMarks[0].severity, Severity::Warning);
}

}  // namespace
}  // namespace quillet
