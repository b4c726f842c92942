// The File menu, the tool buttons, closing the window and the save-changes prompt, with the
// user's answers scripted.

#include "view/form1.h"

#include "model/scanner.h"
#include "model/tree_check.h"
#include "support/scripted_dialogs.h"
#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace quillet {
namespace {

namespace fs = std::filesystem;

// Runs the form's file commands on real files, with the user's answers queued beforehand. A test
// usually loads a document with Opened, changes it with Edit, queues answers with Script, runs a
// command and passes the expected questions to ExpectAsked. The record of questions grows until it
// is cleared, so loops over a table clear it at the end of each case, and a second ExpectAsked in
// one test lists the earlier questions again. Saves are made to fail by pointing the document at a
// folder that does not exist.
const std::string Prompt = "MessageDlg warning [Yes No Cancel]: Сохранить изменения?";
const std::string Filter =
    "C++ Files (*.cpp)|*.cpp|C Files (*.c)|*.c|Header Files (*.h)|*.h|"
    "Header Files (*.hpp)|*.hpp|All Files (*.*)|*.*";
// Built from Filter, and the case tables below copy these strings in turn. Constants of one file
// are initialized in the order they are written, so the strings must stay above the tables.
const std::string OpenAsked = "Open: " + Filter;
const std::string SaveAsked = "Save: " + Filter;
// Any message: the reason a save failed is the system's.
const std::string AnyMessage = "ShowMessage: *";

// One scripted answer: a button of the prompt, or a file dialog's outcome.
struct Reply {
    // Read only when isFile is false.
    int button = mrNone;
    std::string file;  // the file chosen, relative to the test's folder; "" cancels
    // Needed because an empty `file` alone could mean either a button or a cancelled file dialog.
    bool isFile = false;
};
Reply Button(int modalResult)
{
    return {modalResult, {}, false};
}
Reply File(const std::string& name)
{
    return {mrNone, name, true};
}

// A main window as the program makes it, in a folder of its own that is also the current
// directory (where "Noname.cpp" is saved).
class FileCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running side by side apart, and the serial number
        // separates the tests within one process.
        static int serial = 0;
        folder = fs::temp_directory_path() /
                 ("quillet-commands-" + std::to_string(getpid()) + "-" +
                  std::to_string(++serial));
        fs::create_directories(folder);
        previousDirectory = fs::current_path();
        fs::current_path(folder);
        form = std::make_unique<TForm1>();
        // The form is made without an application's CreateForm, so the step after construction is
        // called by hand.
        form->AfterConstruction();
        // Counts the closings, so that a test can tell one from none or from two.
        form->SetCloseHandler([this] { ++closed; });
    }

    void TearDown() override
    {
        // The form goes first, while its folder still exists; then the current directory is moved
        // out of the folder before the folder is removed.
        form.reset();
        fs::current_path(previousDirectory);
        fs::remove_all(folder);
    }

    std::string PathOf(const std::string& name) const { return (folder / name).string(); }

    // Makes the folders in between, so a name like "sub dir/b.cpp" works. The stream is a
    // temporary that closes at the end of its statement, so the file is complete when the path is
    // returned.
    std::string Write(const std::string& name, const std::string& text)
    {
        const fs::path path = folder / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // Gives "" for a file that cannot be opened, just as for an empty one, so callers look for
    // text that must or must not be there.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Queues the replies in the order the questions are expected. File names become full paths
    // here, since the tables cannot know the test's folder.
    void Script(const std::vector<Reply>& replies)
    {
        for (const Reply& reply : replies) {
            if (!reply.isFile)
                dialogs.Answer(reply.button);
            else if (reply.file.empty())
                dialogs.CancelFile();
            else
                dialogs.ChooseFile(PathOf(reply.file));
        }
    }

    // Opens `name` (written first) as the Open command does, with nothing asked.
    void Opened(const std::string& name, const std::string& text)
    {
        const std::string path = Write(name, text);
        // OpenFile returns false when it succeeds. It does not ask about changes, so a loop can
        // start afresh after a case that left the document modified.
        ASSERT_FALSE(form->OpenFile(path));
        dialogs.asked.clear();
    }

    // What an editing key would do: change the text and mark the document modified.
    void Edit(const std::string& text = "edited;")
    {
        // Replaces the first line of the first block directly in the tree, which by itself would
        // not mark the document, hence the flag below.
        form->document.root.firstSub->strings.first->text = text;
        form->modified = 1;
    }

    // The text of every line of the document, block after block. A file's final line end
    // loads as an empty last line.
    std::string Lines() const { return testing::DumpLines(form->document.root); }

    // The name is kept in three places, and they must agree: the caption, fileName and the root's
    // own line. The test of root.count comes before the uses of firstSub, which may then be
    // followed. The modified flag is not looked at, so callers check it themselves.
    bool IsEmptyNoname() const
    {
        const Node& root = form->document.root;
        return form->Caption() == "Noname.cpp" && form->fileName == "Noname.cpp" &&
               root.strings.first->text == "Noname.cpp" && root.count == 1 &&
               root.firstSub->count == 0 && root.firstSub->strings.count == 1 &&
               root.firstSub->strings.first->text.empty();
    }

    // The top of the view is kept both as a position and as a row number, and the two must match:
    // row 1 is the first line of the first block, since the root's own line is not counted.
    void ExpectViewAtStart() const
    {
        Node* first = form->document.root.firstSub;
        EXPECT_EQ(form->viewReady, 1);
        EXPECT_EQ(form->topPos, (LinePos{first, first->strings.first}));
        EXPECT_EQ(form->topRow, 1);
        EXPECT_EQ(form->curNode, first);
        EXPECT_EQ(form->curLine, first->strings.first);
        EXPECT_EQ(form->cursorRow, 1);
        EXPECT_EQ(form->cursorCol, 0);
        EXPECT_EQ(form->scrollCol, 0);
        EXPECT_EQ(form->caretShown, 0);
        EXPECT_EQ(form->caretRow, 1);
        EXPECT_EQ(form->caretCol, 0);
    }

    // The questions asked, where an expected entry ending in "*" stands for any text
    // starting with what comes before it.
    void ExpectAsked(const std::vector<std::string>& expected)
    {
        // Comparing the sizes first keeps the index below within both lists.
        bool same = dialogs.asked.size() == expected.size();
        for (std::size_t i = 0; same && i < expected.size(); ++i) {
            const std::string& want = expected[i];
            const std::string& got = dialogs.asked[i];
            // Drops the star and compares the rest as a prefix: "ShowMessage: *" accepts any entry
            // that begins with "ShowMessage: ".
            same = want.ends_with('*') ? got.starts_with(want.substr(0, want.size() - 1))
                                       : got == want;
        }
        if (!same) {
            std::string list;
            for (const std::string& entry : dialogs.asked)
                list += "\n  " + entry;
            ADD_FAILURE() << "asked:" << list;
        }
        // An answer left over means that an expected question never came, and it could be taken by
        // the next case.
        EXPECT_EQ(dialogs.Unused(), 0u) << "answers left over";
        // Checked after each command, because loading and replacing documents rebuilds the tree;
        // an empty string means that it is consistent.
        EXPECT_EQ(CheckTree(form->document.root), "");
    }

    testing::ScriptedDialogs dialogs;
    fs::path folder;
    fs::path previousDirectory;
    std::unique_ptr<TForm1> form;
    int closed = 0;
};

// `replaced` tells whether the command went through: true for an empty new document, false for the
// old one with its changes.
struct NewCase {
    const char* name;
    bool modified;
    bool saveFails;
    std::vector<Reply> replies;
    std::vector<std::string> asked;
    bool replaced;
};

// Each list of questions ends where the command does. A plain Yes asks for no file name, because
// the document already has one.
const NewCase newCases[] = {
    {"unmodified: nothing asked", false, false, {}, {}, true},
    {"No: the changes are dropped", true, false, {Button(mrNo)}, {Prompt}, true},
    {"Cancel: nothing happens", true, false, {Button(mrCancel)}, {Prompt}, false},
    {"Yes: saved first", true, false, {Button(mrYes)}, {Prompt}, true},
    {"Yes, but the save fails: the command stops", true, true, {Button(mrYes)},
     {Prompt, AnyMessage}, false},
};

// The three commands share one table, so they must behave alike in all five cases.
TEST_F(FileCommands, NewCloseAndTheNewButtonAskAboutChangesThenStartAnEmptyDocument)
{
    const std::pair<const char*, std::function<void(TForm1&)>> commands[] = {
        {"New", [](TForm1& f) { f.New2Click(); }},
        {"Close", [](TForm1& f) { f.Close2Click(); }},
        {"New button", [](TForm1& f) { f.ToolButton9Click(); }},
    };
    for (const auto& [command, run] : commands) {
        for (const NewCase& test : newCases) {
            SCOPED_TRACE(std::string(command) + ", " + test.name);
            // Writes a.cpp anew for each case; otherwise the "edited;" saved by an earlier case
            // would still be in the file when it is read below.
            Opened("a.cpp", "x = 1;");
            if (test.modified)
                Edit();
            // Changed only after loading, so the caption stays "a.cpp" while the save goes to a
            // folder that is not there.
            if (test.saveFails)
                form->fileName = PathOf("missing/a.cpp");
            Script(test.replies);
            run(*form);
            ExpectAsked(test.asked);
            if (test.replaced) {
                EXPECT_TRUE(IsEmptyNoname());
                EXPECT_EQ(form->modified, 0);
                ExpectViewAtStart();
            } else {
                EXPECT_EQ(Lines(), "edited;\n\n");
                EXPECT_EQ(form->Caption(), "a.cpp");
                // A save that failed leaves the changes unsaved, and so still to be asked
                // about.
                EXPECT_EQ(form->modified, 1);
            }
            const bool saved = test.replies.size() == 1 && test.replies[0].button == mrYes &&
                               !test.saveFails;
            // Read from the disk: No, Cancel and a failed save must leave the old text in the
            // file, and only a Yes that worked puts the new text there.
            EXPECT_EQ(Read(PathOf("a.cpp")).find("edited;") != std::string::npos, saved);
            dialogs.asked.clear();
        }
    }
}

// NewDocument returns true when it was stopped and false when it went through. The second answer
// is No, so the bad path, still set, is not written to again.
TEST_F(FileCommands, AfterASaveThatFailedTheNextCommandAsksAgain)
{
    Opened("a.cpp", "x = 1;");
    Edit();
    form->fileName = PathOf("missing/a.cpp");
    Script({Button(mrYes)});
    EXPECT_TRUE(form->NewDocument());
    Script({Button(mrNo)});
    EXPECT_FALSE(form->NewDocument());
    ExpectAsked({Prompt, AnyMessage, Prompt});
    EXPECT_TRUE(IsEmptyNoname());
}

TEST_F(FileCommands, OpenReadsTheChosenFileAndNamesTheDocumentAfterIt)
{
    Write("sub dir/b.cpp", "y = 2;\nz = 3;\n");
    Script({File("sub dir/b.cpp")});
    form->Open3Click();
    ExpectAsked({OpenAsked});
    EXPECT_EQ(dialogs.lastFilter, Filter);
    EXPECT_EQ(dialogs.lastFilterIndex, 1);
    // The full path is kept; only its file name part is shown.
    EXPECT_EQ(form->fileName, PathOf("sub dir/b.cpp"));
    EXPECT_EQ(form->Caption(), "b.cpp");
    EXPECT_EQ(form->document.root.strings.first->text, "b.cpp");
    EXPECT_NE(Lines().find("z = 3;"), std::string::npos);
    EXPECT_EQ(form->modified, 0);
    ExpectViewAtStart();

    // Closing now asks nothing.
    bool canClose = true;
    // The flag is passed by reference, and the handler clears it to keep the window open, so it
    // has to start as true.
    form->FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);
    // The list still holds only the question from opening, which shows that closing added none.
    ExpectAsked({OpenAsked});
}

TEST_F(FileCommands, OpenSaysOnceWhenSavingWouldChangeTheCodeAndStillOpensTheFile)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {"a \"}\" that closes nothing", "x;\n}\ny;\n",
         {OpenAsked, "ShowMessage: Saving will change the code of this file near line 2: "
                     "\"}\" is removed"}},
        {"a body never closed", "f() {\n    x;\n",
         {OpenAsked, "ShowMessage: Saving will change the code of this file near line 2: "
                     "\"}\" is added"}},
        {"braces across conditional branches", "#if A\nf() {\n#else\ng() {\n#endif\n}\n",
         {OpenAsked}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("a.c", c.text);
        Script({File("a.c")});
        form->Open3Click();
        ExpectAsked(c.asked);
        EXPECT_EQ(form->Caption(), "a.c");
        // Opening does not count as a change even when saving would alter the code, so closing
        // asks nothing.
        EXPECT_EQ(form->modified, 0);
        EXPECT_EQ(form->viewReady, 1);
        ExpectViewAtStart();
        // Drawing and closing again say nothing more.
        form->DrawView();
        bool canClose = true;
        form->FormCloseQuery(canClose);
        EXPECT_TRUE(canClose);
        // The same list as before: a message repeated by the redraw or the closing would make it
        // longer.
        ExpectAsked(c.asked);
        dialogs.asked.clear();
    }
}

// `result` is what OpenDocument returns: true when the prompt was cancelled or the file could not
// be read, false otherwise, even when the file dialog was cancelled.
struct OpenCase {
    const char* name;
    bool modified;
    std::vector<Reply> replies;
    std::vector<std::string> asked;  // "OPENED" and "MISSING" stand for the paths
    bool result;
    const char* caption;  // afterwards
    const char* lines;
    int modifiedAfter;
};

// Answering No does not discard anything yet; it only lets the command go on. So cancelling the
// dialog after No leaves "edited;" in place and still modified, and an unreadable file, which
// falls back to New, brings the prompt a second time. Cancelling that one keeps the old document.
const OpenCase openCases[] = {
    {"unmodified", false, {File("b.cpp")}, {OpenAsked}, false, "b.cpp", "b = 1;\n\n", 0},
    {"dialog cancelled", false, {File("")}, {OpenAsked}, false, "a.cpp", "x = 1;\n\n", 0},
    {"changes dropped", true, {Button(mrNo), File("b.cpp")}, {Prompt, OpenAsked}, false,
     "b.cpp", "b = 1;\n\n", 0},
    {"changes saved", true, {Button(mrYes), File("b.cpp")}, {Prompt, OpenAsked}, false,
     "b.cpp", "b = 1;\n\n", 0},
    {"prompt cancelled", true, {Button(mrCancel)}, {Prompt}, true, "a.cpp", "edited;\n\n", 1},
    {"dialog cancelled after No", true, {Button(mrNo), File("")}, {Prompt, OpenAsked}, false,
     "a.cpp", "edited;\n\n", 1},
    {"unreadable: the message, then New", false, {File("missing.cpp")},
     {OpenAsked, "ShowMessage: Can't open file: MISSING"}, true, "Noname.cpp", "\n", 0},
    {"unreadable after No: asked again, No", true,
     {Button(mrNo), File("missing.cpp"), Button(mrNo)},
     {Prompt, OpenAsked, "ShowMessage: Can't open file: MISSING", Prompt}, true, "Noname.cpp",
     "\n", 0},
    {"unreadable after No: asked again, Cancel keeps the old document and its name", true,
     {Button(mrNo), File("missing.cpp"), Button(mrCancel)},
     {Prompt, OpenAsked, "ShowMessage: Can't open file: MISSING", Prompt}, true, "a.cpp",
     "edited;\n\n", 1},
};

TEST_F(FileCommands, OpenAsksAboutChangesAndFallsBackToNewWhenTheFileCannotBeRead)
{
    for (const OpenCase& test : openCases) {
        SCOPED_TRACE(test.name);
        Write("b.cpp", "b = 1;");
        Opened("a.cpp", "x = 1;");
        if (test.modified)
            Edit();
        Script(test.replies);
        EXPECT_EQ(form->OpenDocument(), test.result);
        std::vector<std::string> asked;
        // Taken by value, because the placeholder is replaced in the copy and the table stays as
        // it is.
        for (std::string entry : test.asked) {
            if (const auto at = entry.find("MISSING"); at != std::string::npos)
                entry.replace(at, 7, PathOf("missing.cpp"));
            asked.push_back(entry);
        }
        ExpectAsked(asked);
        EXPECT_EQ(form->Caption(), test.caption);
        EXPECT_EQ(form->document.root.strings.first->text, test.caption);
        // A document that was never saved has a bare name, while an opened one keeps its full
        // path.
        EXPECT_EQ(form->fileName, std::string(test.caption) == "Noname.cpp"
                                      ? "Noname.cpp"
                                      : PathOf(test.caption));
        EXPECT_EQ(Lines(), test.lines);
        EXPECT_EQ(form->modified, test.modifiedAfter);
        EXPECT_EQ(form->viewReady, 1);
        dialogs.asked.clear();
    }
}

TEST_F(FileCommands, AfterAnUnreadableFileAndACancelledPromptTheWindowStillDraws)
{
    form->SetBounds(form->Left(), form->Top(), 400, 300);
    Opened("a.cpp", "x = 1;\ny = 2;");
    Edit();
    Script({Button(mrNo), File("missing.cpp"), Button(mrCancel)});
    form->Open3Click();
    EXPECT_EQ(form->viewReady, 1);
    // Set to 0 so that a positive count after the change of height proves that the view was drawn
    // again.
    form->rowCount = 0;
    form->SetHeight(form->Height() + 18);
    EXPECT_GT(form->rowCount, 0);
    // A save now goes to the document's own file, not to the one that could not be read.
    form->Save2Click();
    EXPECT_NE(Read(PathOf("a.cpp")).find("edited;"), std::string::npos);
    EXPECT_FALSE(fs::exists(PathOf("missing.cpp")));
}

TEST_F(FileCommands, SaveWritesTheDocumentsFileWithoutAskingAndEndsTheChanges)
{
    // A document never saved is "Noname.cpp" in the current directory.
    Edit("first;");
    // The name has no folder, so the file lands in the current directory, which SetUp made the
    // test's own folder.
    form->Save2Click();
    ExpectAsked({});
    EXPECT_NE(Read(PathOf("Noname.cpp")).find("first;"), std::string::npos);
    EXPECT_EQ(form->modified, 0);

    Opened("a.cpp", "x = 1;");
    Edit("second;");
    form->ToolButton2Click();
    ExpectAsked({});
    EXPECT_NE(Read(PathOf("a.cpp")).find("second;"), std::string::npos);
    EXPECT_EQ(form->modified, 0);
}

TEST_F(FileCommands, ASaveThatFailsSaysSoAndLeavesTheChangesUnsaved)
{
    Opened("a.cpp", "x = 1;");
    Edit();
    form->fileName = PathOf("missing/a.cpp");
    // SaveDocument returns true when the save failed.
    EXPECT_TRUE(form->SaveDocument());
    ExpectAsked({AnyMessage});
    EXPECT_EQ(form->modified, 1);
    bool canClose = true;
    // The changes still count as unsaved, so closing must ask, and Cancel then keeps the window
    // open.
    Script({Button(mrCancel)});
    form->FormCloseQuery(canClose);
    EXPECT_FALSE(canClose);
}

struct SaveAsCase {
    const char* name;
    const char* file;     // chosen, relative to the folder
    const char* caption;  // shown afterwards, as the file system spells it
};

// The chosen name is used as it is: "plain" gets no extension, which the last check confirms. The
// caption is what follows the last slash or backslash, so the single file "left\right.cpp" is
// shown as "right.cpp" while fileName keeps the whole path.
TEST_F(FileCommands, SaveAsWritesExactlyTheChosenNameAndShowsItsFileNamePart)
{
    const SaveAsCase cases[] = {
        {"no extension", "plain", "plain"},
        {"in a sub-folder", "sub/c.h", "c.h"},
        {"a backslash in the name", "left\\right.cpp", "right.cpp"},
        {"a Cyrillic name", "файл.cpp", "файл.cpp"},
        {"a Chinese name", "文件.cpp", "文件.cpp"},
    };
    // Made beforehand, since a save into a folder that does not exist fails.
    fs::create_directories(folder / "sub");
    for (const SaveAsCase& test : cases) {
        SCOPED_TRACE(test.name);
        Opened("a.cpp", "x = 1;");
        Edit();
        Script({File(test.file)});
        form->SaveAs2Click();
        ExpectAsked({SaveAsked});
        EXPECT_EQ(dialogs.lastFilter, Filter);
        EXPECT_EQ(dialogs.lastFilterIndex, 1);
        EXPECT_NE(Read(PathOf(test.file)).find("edited;"), std::string::npos);
        EXPECT_EQ(form->fileName, PathOf(test.file));
        EXPECT_EQ(form->Caption(), test.caption);
        EXPECT_EQ(form->document.root.strings.first->text, test.caption);
        EXPECT_EQ(form->modified, 0);
        dialogs.asked.clear();
    }
    EXPECT_FALSE(fs::exists(PathOf("plain.cpp")));
}

TEST_F(FileCommands, SaveAsCancelledChangesNothingAndAFailedOneKeepsTheNewName)
{
    Opened("a.cpp", "x = 1;");
    Edit();
    Script({File("")});
    form->SaveAs2Click();
    EXPECT_EQ(form->fileName, PathOf("a.cpp"));
    EXPECT_EQ(form->Caption(), "a.cpp");
    EXPECT_EQ(form->modified, 1);

    // Unlike the cancelled dialog, a chosen name is taken over before the file is written, so it
    // stays after the failure, and the document stays modified.
    Script({File("missing/d.cpp")});
    form->SaveAs2Click();
    // The first entry comes from the cancelled dialog, the other two from the failed save.
    ExpectAsked({SaveAsked, SaveAsked, AnyMessage});
    EXPECT_EQ(form->fileName, PathOf("missing/d.cpp"));
    EXPECT_EQ(form->Caption(), "d.cpp");
    EXPECT_EQ(form->document.root.strings.first->text, "d.cpp");
    EXPECT_EQ(form->modified, 1);
}

struct ExitCase {
    const char* name;
    bool modified;
    bool saveFails;
    std::vector<Reply> replies;
    std::vector<std::string> asked;
    bool closes;
};

// Closing is checked in two ways that must agree: the close handler ran exactly once, or not at
// all, and the window is hidden or still visible.
TEST_F(FileCommands, ExitAsksAboutChangesAndClosesUnlessToldNotTo)
{
    const ExitCase cases[] = {
        {"unmodified", false, false, {}, {}, true},
        {"No", true, false, {Button(mrNo)}, {Prompt}, true},
        {"Yes", true, false, {Button(mrYes)}, {Prompt}, true},
        {"Cancel", true, false, {Button(mrCancel)}, {Prompt}, false},
        {"Yes, but the save fails", true, true, {Button(mrYes)}, {Prompt, AnyMessage}, false},
    };
    for (const ExitCase& test : cases) {
        SCOPED_TRACE(test.name);
        Opened("a.cpp", "x = 1;");
        // The case before may have closed the window, so it is shown again each time.
        form->Show();
        if (test.modified)
            Edit();
        if (test.saveFails)
            form->fileName = PathOf("missing/a.cpp");
        Script(test.replies);
        closed = 0;
        form->Exit3Click();
        ExpectAsked(test.asked);
        EXPECT_EQ(closed, test.closes ? 1 : 0);
        EXPECT_EQ(form->Visible(), !test.closes);
        dialogs.asked.clear();
    }
}

}  // namespace
}  // namespace quillet
