// Recovery copies of unsaved changes (the store, then the window that writes, offers and
// removes them), the document's file changed by other programs, and Save that never replaces
// a file the document did not come from.

#include "app/recovery_store.h"

#include "model/scanner.h"
#include "model/tree_check.h"
#include "support/scripted_dialogs.h"
#include "support/state_folder.h"
#include "support/tree_text.h"
#include "view/form1.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace quillet {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Reads the bytes as they are, with no line end conversion. A file that cannot be opened gives an
// empty string, so a test that must tell missing from empty uses fs::exists.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces whatever the file held. The stream is a temporary, so it is closed, and the text is on
// file, when the statement ends.
void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A folder of its own for each test, the current directory, with XDG_STATE_HOME below it.
class Recovery : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = testing::UsePrivateStateFolder() + "/" + name;
        // A run that was broken off may have left files here, and a leftover copy would change
        // what the window asks.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Copied into a string before setenv, because the pointer getenv returns may not outlive a
        // change of the variable.
        previousState = std::getenv("XDG_STATE_HOME");
        setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
        // Asked for after XDG_STATE_HOME is set, so the folder of copies lies inside this test's
        // own folder.
        copies = RecoveryFolder();
        previousDirectory = fs::current_path();
        // Relative names such as "a.cpp", and the default name of a new document, now lead into
        // the test's folder.
        fs::current_path(folder);
    }

    void TearDown() override
    {
        // The window goes first, while the state folder and the current directory are still those
        // it worked with. The directory is then left before it is deleted.
        form.reset();
        fs::current_path(previousDirectory);
        setenv("XDG_STATE_HOME", previousState.c_str(), 1);
        fs::remove_all(folder);
    }

    std::string PathOf(const std::string& name) const { return folder + "/" + name; }

    // The new window is built before the assignment destroys an old one, so a test that needs the
    // old one gone first calls form.reset() itself.
    void MakeWindow()
    {
        form = std::make_unique<TForm1>();
        form->AfterConstruction();
    }

    // What a key would do: change the text, mark the document and tell the history's end.
    void Edit(const std::string& text)
    {
        // Replaces the first line of the first top-level block. For a one-line document that is
        // the whole text, and a new document has such a line too.
        form->document.root.firstSub->strings.first->text = text;
        form->modified = 1;
        form->NoteEdit();
    }

    // Waits until the writer has done what it was given, so the test can look at the folder. The
    // window may not have made a writer yet, and then there is nothing to wait for.
    void Flush()
    {
        if (form->recoveryWriter)
            form->recoveryWriter->Flush();
    }

    // Two seconds after the last edit, with the writer done and the next tick's report.
    void CopyWritten()
    {
        // The time is passed in, counted in milliseconds from the last edit, so nothing has to
        // sleep. The first tick hands over the copy, Flush waits for it, and the second tick lets
        // the window act on the result, such as a failure to report.
        form->RecoveryTick(form->lastEditTime + 2000);
        if (form->recoveryWriter)
            Flush();
        form->RecoveryTick(form->lastEditTime + 2500);
    }

    std::vector<std::string> CopyFiles() const
    {
        std::vector<std::string> names;
        // Before the first copy is written the folder may not exist, and directory_iterator would
        // throw.
        if (fs::is_directory(copies))
            for (const auto& entry : fs::directory_iterator(copies))
                names.push_back(entry.path().filename().string());
        return names;
    }

    // The top-level block whose first line is `text`.
    Node* Block(const std::string& text) const
    {
        Node* node = form->document.root.firstSub;
        for (;;) {
            // The text is compared before the end is tested. The last block's next points to
            // itself, not to null, so testing first would pass over that block.
            if (node->strings.first->text.view() == text)
                return node;
            if (node->next == node)
                return nullptr;
            node = node->next;
        }
    }

    std::string Lines() const { return testing::DumpLines(form->document.root); }

    // Checks the questions asked since the log was last cleared, in order, and that no scripted
    // answer is left. It then clears the log, so the next call starts afresh, and checks that the
    // document's tree is still consistent.
    void ExpectAsked(const std::vector<std::string>& expected)
    {
        EXPECT_EQ(dialogs.asked, expected);
        EXPECT_EQ(dialogs.Unused(), 0u) << "answers left over";
        dialogs.asked.clear();
        // A test may have reset the window already.
        if (form) {
            EXPECT_EQ(CheckTree(form->document.root), "");
        }
    }

    // Declared before form, so it outlives the window when the members are destroyed in reverse
    // order.
    testing::ScriptedDialogs dialogs;
    std::string folder;
    std::string copies;
    std::string previousState;
    fs::path previousDirectory;
    std::unique_ptr<TForm1> form;
};

TEST_F(Recovery, TheStoreWritesWholeCopiesThatReplaceEachOtherAndReadsOnlyWholeOnes)
{
    const std::string copy = RecoveryCopyForFile(copies, PathOf("a.cpp"));
    // The current directory is the test's folder, so "a.cpp" and its full path name one file and
    // must give one copy.
    EXPECT_EQ(copy, RecoveryCopyForFile(copies, "a.cpp")) << "relative and full paths agree";
    EXPECT_NE(copy, RecoveryCopyForFile(copies, PathOf("b.cpp")));
    std::string error;
    ASSERT_TRUE(WriteRecoveryCopy(copy, PathOf("a.cpp"), 100, "first\n", error)) << error;
    // The same copy is written again, and the later text and time must win. The text holds a
    // backslash followed by n, a space before a line end and a zero byte, which a careless format
    // would change or cut. The s suffix keeps what follows the zero byte.
    ASSERT_TRUE(WriteRecoveryCopy(copy, PathOf("a.cpp"), 200, "x\nline\\n \n\0y"s, error));
    // Private, and no temporary file left beside the copy.
    EXPECT_EQ(fs::status(copies).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(CopyFiles().size(), 1u);
    RecoveryCopy read;
    ASSERT_TRUE(ReadRecoveryCopy(copy, read));
    EXPECT_EQ(read.filePath, PathOf("a.cpp"));
    EXPECT_EQ(read.savedAt, 200);
    // The owner is the process that wrote the copy. OwnedByRunningEditor below goes by it and does
    // not count this process.
    EXPECT_EQ(read.owner, getpid());
    EXPECT_EQ(read.text, "x\nline\\n \n\0y"s);

    const std::string fresh = RecoveryCopyForNewDocument(copies, 1);
    ASSERT_TRUE(WriteRecoveryCopy(fresh, "", 300, "new", error));
    const std::vector<RecoveryCopy> listed = ListRecoveryCopies(copies);
    ASSERT_EQ(listed.size(), 2u);
    // 300 is later than 200, so the new document's copy comes first though it was written under
    // another name.
    EXPECT_EQ(listed[0].copyPath, fresh) << "newest first";
    EXPECT_EQ(listed[0].filePath, "");
    EXPECT_TRUE(listed[0].text.empty()) << "the list reads no texts";
    // Our own copies belong to no other editor.
    EXPECT_FALSE(OwnedByRunningEditor(listed[0]));

    // A copy cut short, or something else, is not offered.
    const std::string whole = Read(copy);
    // One byte less at the end is enough for the copy to be refused.
    Write(copy, whole.substr(0, whole.size() - 1));
    EXPECT_FALSE(ReadRecoveryCopy(copy, read));
    Write(copy, "not a copy\n");
    EXPECT_FALSE(ReadRecoveryCopy(copy, read));
    // The broken copy is passed over without hiding the good one beside it.
    EXPECT_EQ(ListRecoveryCopies(copies).size(), 1u);
    RemoveRecoveryCopy(fresh);
    EXPECT_FALSE(ReadRecoveryCopy(fresh, read));
}

TEST_F(Recovery, AFolderThatCannotBeReadOrWrittenGivesNoCopyAndTheWriterSaysSoOnce)
{
    // Where the folder should be there is a file: root may write anywhere else.
    fs::create_directories(folder + "/state/quillet");
    Write(copies, "in the way");
    std::string error;
    // The parent of a.copy is a plain file, so neither the folder nor the copy can be made,
    // whatever rights the user has.
    EXPECT_FALSE(WriteRecoveryCopy(copies + "/a.copy", "", 1, "text", error));
    EXPECT_NE(error.find(copies), std::string::npos) << error;
    EXPECT_TRUE(ListRecoveryCopies(copies).empty());

    RecoveryWriter writer;
    // Three failures in a row leave one report to take. Taking it does not arm the writer again:
    // the fourth failure below gives an empty string.
    for (int i = 0; i < 3; ++i)
        writer.Write(copies + "/a.copy", "", i, "text");
    writer.Flush();
    EXPECT_FALSE(writer.TakeFailure().empty());
    writer.Write(copies + "/a.copy", "", 4, "text");
    writer.Flush();
    EXPECT_EQ(writer.TakeFailure(), "") << "told once while it goes on failing";

    // The window: one status message, and no dialog at all (the script has no answers).
    MakeWindow();
    // The plain file still stands where the folder should be, so the window's own writer fails in
    // the same way.
    Edit("typed;");
    CopyWritten();
    EXPECT_NE(form->statusMessage.find("No recovery copy"), std::string::npos);
    // Emptied so that a second message would be seen. The later failure must leave it empty.
    form->statusMessage.clear();
    Edit("typed more;");
    CopyWritten();
    EXPECT_EQ(form->statusMessage, "");
    ExpectAsked({});
}

TEST_F(Recovery, ACopyFollowsTheEditsAndGoesOnSaveOnDiscardAndAtACleanExit)
{
    Write(PathOf("a.cpp"), "x = 1;\n");
    MakeWindow();
    // OpenFile returns false when the file was opened, as SaveDocument does when the text was
    // saved.
    ASSERT_FALSE(form->OpenFile(PathOf("a.cpp")));
    Edit("early;");
    // One second after the edit is short of the two seconds a copy waits for.
    form->RecoveryTick(form->lastEditTime + 1000);
    if (form->recoveryWriter)
        Flush();
    EXPECT_TRUE(CopyFiles().empty()) << "not while typing goes on";
    CopyWritten();
    RecoveryCopy copy;
    ASSERT_TRUE(ReadRecoveryCopy(RecoveryCopyForFile(copies, "a.cpp"), copy));
    EXPECT_EQ(copy.text, form->document.SourceText());
    EXPECT_EQ(copy.filePath, PathOf("a.cpp"));
    // savedAt counts seconds as std::time does. Five seconds are allowed for a slow run.
    EXPECT_LE(std::abs(copy.savedAt - static_cast<long long>(std::time(nullptr))), 5);

    // Saved.
    EXPECT_FALSE(form->SaveDocument());
    // The copy's removal may still be under way in the writer, so it is waited for before the
    // folder is read.
    Flush();
    EXPECT_TRUE(CopyFiles().empty());

    // Discarded at the prompt.
    Edit("second;");
    CopyWritten();
    EXPECT_EQ(CopyFiles().size(), 1u);
    // No to the save question lets NewDocument go on without saving, and the copy goes with the
    // changes given up.
    dialogs.Answer(mrNo);
    EXPECT_FALSE(form->NewDocument());
    Flush();
    EXPECT_TRUE(CopyFiles().empty());

    // A new document has a copy of its own, which a clean exit removes.
    Edit("new;");
    CopyWritten();
    ASSERT_EQ(CopyFiles().size(), 1u);
    // A document without a file has no path to name its copy by, so the name starts with "new-"
    // instead.
    EXPECT_TRUE(CopyFiles()[0].starts_with("new-"));
    dialogs.Answer(mrNo);
    bool canClose = true;
    form->FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);
    // No Flush comes first here: the copy must be gone when FormCloseQuery returns, as the program
    // may end right after it.
    EXPECT_TRUE(CopyFiles().empty());

    // Undo back to the saved text needs no copy either.
    Edit("third;");
    CopyWritten();
    // The state Undo leaves when it reaches the saved text: not modified, with the change noted.
    // NoteEdit alone must lead to the removal, since no tick follows.
    form->modified = 0;
    form->NoteEdit();
    Flush();
    EXPECT_TRUE(CopyFiles().empty());
    // One question came from NewDocument and one from the close. The third edit asked nothing.
    ExpectAsked({"MessageDlg warning [Yes No Cancel]: Сохранить изменения?",
                 "MessageDlg warning [Yes No Cancel]: Сохранить изменения?"});
}

// The star follows the default button, here Recover. The question's text comes after the colon.
const std::string RecoverQuestion = "AskChoice confirmation [Recover* Discard]: ";

TEST_F(Recovery, OpeningAFileWithACopyOffersItsChanges)
{
    Write(PathOf("a.cpp"), "x = 1;\n");
    std::string error;
    const std::string copyPath = RecoveryCopyForFile(copies, PathOf("a.cpp"));
    struct Case {
        const char* name;
        int choice;
        bool recovered;
    };
    // The choice is the button's index, and -1 stands for a dialog closed without a button.
    // Closing counts as Recover, so changes are dropped by an explicit Discard alone.
    for (const Case& test : {Case{"Recover", 0, true}, Case{"Discard", 1, false},
                             Case{"closed: the changes are kept", -1, true}}) {
        SCOPED_TRACE(test.name);
        // Written again in each round, because the Recover round saves "x = 2;" into the file.
        Write(PathOf("a.cpp"), "x = 1;\n");
        ASSERT_TRUE(WriteRecoveryCopy(copyPath, PathOf("a.cpp"), 0, "x = 2;\n", error));
        MakeWindow();
        dialogs.Choose(test.choice);
        ASSERT_FALSE(form->OpenFile(PathOf("a.cpp")));
        ASSERT_EQ(dialogs.asked.size(), 1u);
        // The time of the copy stands between the parentheses, so the text before and after it is
        // compared and the time is left out.
        EXPECT_TRUE(dialogs.asked[0].starts_with(RecoverQuestion + "a.cpp has changes that "
                                                                   "were not saved ("));
        EXPECT_TRUE(dialogs.asked[0].ends_with("). Recover them?"));
        dialogs.asked.clear();
        EXPECT_EQ(Lines(), test.recovered ? "x = 2;\n\n" : "x = 1;\n\n");
        EXPECT_EQ(form->modified, test.recovered ? 1 : 0);
        EXPECT_EQ(Read(PathOf("a.cpp")), "x = 1;\n") << "saved only when the user saves";
        // Discard removes the copy at once. After Recover it stays, since the changes are not in
        // the file until the save below.
        EXPECT_EQ(fs::exists(copyPath), test.recovered);
        if (test.recovered) {
            EXPECT_FALSE(form->SaveDocument());
            EXPECT_EQ(Read(PathOf("a.cpp")), "x = 2;\n");
            Flush();
            EXPECT_FALSE(fs::exists(copyPath));
        }
        ExpectAsked({});
        form.reset();
    }

    // Two editors that ended on the same file: the newer copy is offered, and a recovered copy
    // gives way to the new editor's own once that is written.
    ASSERT_TRUE(WriteRecoveryCopy(copies + "/file-old-1.copy", PathOf("a.cpp"), 10,
                                  "x = 10;\n", error));
    // Neither name is the one RecoveryCopyForFile gives for a.cpp. The copies are found by the
    // path stored in them, and 20 is later than 10, so "x = 20;" is offered.
    ASSERT_TRUE(WriteRecoveryCopy(copies + "/file-new-2.copy", PathOf("a.cpp"), 20,
                                  "x = 20;\n", error));
    MakeWindow();
    dialogs.Choose(0);
    ASSERT_FALSE(form->OpenFile(PathOf("a.cpp")));
    EXPECT_EQ(Lines(), "x = 20;\n\n");
    dialogs.asked.clear();
    Edit("x = 21;");
    // The editor's own copy goes to copyPath, not to the name of the copy it recovered. The
    // recovered one may go after that, so the changes are not left without a copy in between.
    CopyWritten();
    EXPECT_FALSE(fs::exists(copies + "/file-new-2.copy"));
    EXPECT_TRUE(fs::exists(copyPath));
    // The older copy was neither offered nor taken over, so the window leaves it alone. It is
    // removed by hand for the check for an empty folder below.
    fs::remove(copies + "/file-old-1.copy");
    dialogs.Answer(mrNo);
    EXPECT_FALSE(form->NewDocument());
    Flush();
    EXPECT_TRUE(CopyFiles().empty());
    ExpectAsked({"MessageDlg warning [Yes No Cancel]: Сохранить изменения?"});
    form.reset();

    // A copy that holds what the file holds is dropped without a word.
    ASSERT_TRUE(WriteRecoveryCopy(copyPath, PathOf("a.cpp"), 0, Read(PathOf("a.cpp")), error));
    MakeWindow();
    // No answer is scripted. The copy's text equals the file's, so there is nothing to recover and
    // nothing to ask.
    ASSERT_FALSE(form->OpenFile(PathOf("a.cpp")));
    EXPECT_FALSE(fs::exists(copyPath));
    ExpectAsked({});
}

TEST_F(Recovery, TheCopyOfAFileThatIsGoneAndOfNewDocumentsAreOfferedAtStart)
{
    std::string error;
    ASSERT_TRUE(WriteRecoveryCopy(RecoveryCopyForFile(copies, PathOf("gone.cpp")),
                                  PathOf("gone.cpp"), 100, "gone = 1;\n", error));
    // The empty path marks the copy of a document that never had a file.
    ASSERT_TRUE(WriteRecoveryCopy(copies + "/new-1-1.copy", "", 50, "fresh = 1;\n", error));
    // A file that is still there offers its copy when it is opened, not at start.
    Write(PathOf("here.cpp"), "here;\n");
    ASSERT_TRUE(WriteRecoveryCopy(RecoveryCopyForFile(copies, PathOf("here.cpp")),
                                  PathOf("here.cpp"), 200, "here = 2;\n", error));
    MakeWindow();
    // The answers follow the order of the questions, newest copy first: gone.cpp from time 100 is
    // discarded, then the new document from time 50 is recovered. The copy of here.cpp from time
    // 200 is newer than both but is passed over.
    dialogs.Choose(1);
    dialogs.Choose(0);
    EXPECT_TRUE(form->OfferLeftCopies());
    ASSERT_EQ(dialogs.asked.size(), 2u);
    EXPECT_TRUE(dialogs.asked[0].starts_with(RecoverQuestion + PathOf("gone.cpp") + " has"));
    EXPECT_TRUE(dialogs.asked[1].starts_with(RecoverQuestion + "A new document has"));
    dialogs.asked.clear();
    EXPECT_EQ(Lines(), "fresh = 1;\n\n");
    EXPECT_EQ(form->modified, 1);
    // The recovered document still has no file, so it keeps the name of a new one.
    EXPECT_EQ(form->Caption(), "Noname.cpp");
    // The two left are the recovered new document's and the one of here.cpp, which waits until
    // that file is opened.
    EXPECT_EQ(CopyFiles().size(), 2u) << "the discarded copy went, the recovered one stays";
    ExpectAsked({});

    // The file that is gone: opening it offers the copy, and Save writes it again.
    ASSERT_TRUE(WriteRecoveryCopy(RecoveryCopyForFile(copies, PathOf("gone.cpp")),
                                  PathOf("gone.cpp"), 100, "gone = 1;\n", error));
    form.reset();
    MakeWindow();
    dialogs.Choose(0);
    // There is no such file on disk. The recovered copy alone makes the opening succeed.
    ASSERT_FALSE(form->OpenFile(PathOf("gone.cpp")));
    EXPECT_EQ(Lines(), "gone = 1;\n\n");
    EXPECT_EQ(form->Caption(), "gone.cpp");
    dialogs.asked.clear();
    // No answer is scripted for the save: there is no file on disk that could be replaced, so
    // nothing is asked.
    EXPECT_FALSE(form->SaveDocument());
    EXPECT_EQ(Read(PathOf("gone.cpp")), "gone = 1;\n");
    ExpectAsked({});
}

TEST_F(Recovery, AnUnmodifiedDocumentFollowsItsFileKeepingFoldsAndCursor)
{
    const std::string before = "void f()\n{\n    a();\n}\n\nvoid g()\n{\n    b();\n}\n";
    Write(PathOf("a.cpp"), before);
    MakeWindow();
    ASSERT_FALSE(form->OpenFile(PathOf("a.cpp")));
    // g's body open, the cursor on it.
    Node* g = Block("void g()");
    // A block without children would have no fold to carry over.
    ASSERT_GT(g->count, 0);
    form->SetFold(g, StateExpanded);
    form->curNode = g;
    form->curLine = g->strings.first;
    // Emptied here so that the CanUndo check at the end speaks of the second reading alone, which
    // must not become a step to undo.
    form->history.Clear();
    // Another program adds a function in front and changes b.
    Write(PathOf("a.cpp"), "int h;\n\n" + before.substr(0, before.size() - 10) +
                               "    b(1);\n}\n");
    // The document is unmodified, so the new text is taken over without a question.
    form->CheckDocumentFile();
    const std::string lines = Lines();
    EXPECT_NE(lines.find("int h;"), std::string::npos) << lines;
    EXPECT_NE(lines.find("b(1);"), std::string::npos) << lines;
    EXPECT_EQ(form->modified, 0);
    EXPECT_EQ(form->statusMessage, "a.cpp changed on disk and was read again");
    // The block is looked up again by its first line, since reading the file again may replace the
    // nodes and g may no longer be valid.
    Node* newG = Block("void g()");
    ASSERT_NE(newG, nullptr);
    EXPECT_EQ(newG->state, StateExpanded);
    EXPECT_NE(Block("void f()")->state, StateExpanded) << "f stays closed";
    EXPECT_EQ(form->curNode, newG) << "the cursor stays on g, whose line did not change";
    EXPECT_FALSE(form->history.CanUndo());
    // Looking again finds nothing new.
    form->statusMessage.clear();
    // The reading above also noted the file's new state. Had it not, the same change would be
    // found again here.
    form->CheckDocumentFile();
    EXPECT_EQ(form->statusMessage, "");
    ExpectAsked({});
}

const std::string OverwriteQuestion =
    "AskChoice warning [Keep the File on Disk* Save As... Overwrite]: a.cpp was changed by "
    "another program. Overwrite it?";

TEST_F(Recovery, SavingOverAChangedFileAsksAndKeepsTheFileByDefault)
{
    struct Case {
        const char* name;
        int choice;
        const char* onDisk;  // afterwards
        bool saved;
    };
    // The choices count the buttons of OverwriteQuestion: 0 keeps the file and 2 overwrites it. A
    // dialog closed with -1 acts like Keep, so the other program's text is lost by an explicit
    // choice alone.
    for (const Case& test : {Case{"Keep", 0, "x = 1;\nother();\n", false},
                             Case{"closed", -1, "x = 1;\nother();\n", false},
                             Case{"Overwrite", 2, "mine;\n", true}}) {
        SCOPED_TRACE(test.name);
        Write(PathOf("a.cpp"), "x = 1;\n");
        MakeWindow();
        ASSERT_FALSE(form->OpenFile(PathOf("a.cpp")));
        Edit("mine;");
        Write(PathOf("a.cpp"), "x = 1;\nother();\n");
        // With unsaved changes the window gives a notice and leaves the document alone. The
        // question waits until Save.
        form->CheckDocumentFile();
        EXPECT_NE(form->statusMessage.find("Save will ask"), std::string::npos);
        EXPECT_EQ(Lines(), "mine;\n\n") << "a modified document is not read again";
        dialogs.Choose(test.choice);
        // SaveDocument returns true when nothing was saved, so the result is the opposite of the
        // case's flag.
        EXPECT_EQ(form->SaveDocument(), !test.saved);
        EXPECT_EQ(Read(PathOf("a.cpp")), test.onDisk);
        // After Keep the document still counts as modified, so its text can be saved later and
        // leaving it will ask.
        EXPECT_EQ(form->modified, test.saved ? 0 : 1);
        ExpectAsked({OverwriteQuestion});
        form.reset();
    }

    // Save As from the question.
    Write(PathOf("a.cpp"), "x = 1;\n");
    MakeWindow();
    ASSERT_FALSE(form->OpenFile(PathOf("a.cpp")));
    Edit("mine;");
    Write(PathOf("a.cpp"), "x = 1;\nother();\n");
    // Two dialogs follow each other: button 1 is Save As, and the file dialog it opens is answered
    // with b.cpp.
    dialogs.Choose(1);
    dialogs.ChooseFile(PathOf("b.cpp"));
    EXPECT_FALSE(form->SaveDocument());
    EXPECT_EQ(Read(PathOf("a.cpp")), "x = 1;\nother();\n");
    EXPECT_EQ(Read(PathOf("b.cpp")), "mine;\n");
    ExpectAsked({OverwriteQuestion, "Save: " + form->SaveDialog.Filter});

    // Deleted on disk: written again without a question.
    Edit("again;");
    // Save As made b.cpp the document's file, so it is now the one that is watched and saved.
    fs::remove(PathOf("b.cpp"));
    form->CheckDocumentFile();
    EXPECT_NE(form->statusMessage.find("deleted"), std::string::npos);
    EXPECT_FALSE(form->SaveDocument());
    EXPECT_EQ(Read(PathOf("b.cpp")), "again;\n");
    ExpectAsked({});
}

// Dialogs that let another program write the file while the user answers.
class WritingDialogs : public testing::ScriptedDialogs {
public:
    // Run once, during the next AskChoice, before the scripted answer is given.
    std::function<void()> whileAsked;
    int AskChoice(const std::string& text, TMsgDlgType type,
                  const std::vector<std::string>& buttons, int defaultButton) override
    {
        // std::exchange empties the member before the function runs, so a second question does not
        // write the file again.
        if (whileAsked)
            std::exchange(whileAsked, {})();
        return ScriptedDialogs::AskChoice(text, type, buttons, defaultButton);
    }
};

TEST_F(Recovery, AChangeAfterTheQuestionIsAskedAboutAgainBeforeItIsReplaced)
{
    Write(PathOf("a.cpp"), "x = 1;\n");
    MakeWindow();
    ASSERT_FALSE(form->OpenFile(PathOf("a.cpp")));
    Edit("mine;");
    Write(PathOf("a.cpp"), "x = 2;\n");
    // Made after the fixture's dialogs, this object gets the window's questions while it lives, so
    // the answers and the log below are its own.
    WritingDialogs writing;
    writing.whileAsked = [this] { Write(PathOf("a.cpp"), "x = 3; // later\n"); };
    // The file already holds "x = 2;", so Save asks, and "x = 3;" is written during that question.
    // Overwrite was the answer for the text seen before, so Save asks again instead of replacing
    // the later one. The second answer, Keep, ends it with the file untouched.
    writing.Choose(2);
    writing.Choose(0);
    EXPECT_TRUE(form->SaveDocument());
    EXPECT_EQ(Read(PathOf("a.cpp")), "x = 3; // later\n");
    EXPECT_EQ(writing.asked, (std::vector<std::string>{OverwriteQuestion, OverwriteQuestion}));
    EXPECT_EQ(form->modified, 1);
    // No temporary file is left beside it.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".a.cpp")) << entry.path();
}

TEST_F(Recovery, SaveOfANewDocumentNeverReplacesAFileItDidNotComeFrom)
{
    // Noname.cpp is the name a new document shows, and the current directory is this folder. A
    // save under that name without asking would destroy this file.
    Write(PathOf("Noname.cpp"), "precious;\n");
    MakeWindow();
    Edit("new;");
    dialogs.CancelFile();
    // Cancelling the file dialog counts as not saved, so the result is true and the changes stay
    // marked.
    EXPECT_TRUE(form->SaveDocument());
    EXPECT_EQ(Read(PathOf("Noname.cpp")), "precious;\n");
    EXPECT_EQ(form->modified, 1);
    dialogs.ChooseFile(PathOf("c.cpp"));
    form->Save2Click();
    EXPECT_EQ(Read(PathOf("c.cpp")), "new;\n");
    // Now it is the document's own file.
    Edit("newer;");
    form->Save2Click();
    EXPECT_EQ(Read(PathOf("c.cpp")), "newer;\n");
    EXPECT_EQ(Read(PathOf("Noname.cpp")), "precious;\n");
    // One entry is the cancelled dialog and one the choice of c.cpp. The save after that went to
    // c.cpp without asking.
    const std::string save = "Save: " + form->SaveDialog.Filter;
    ExpectAsked({save, save});
}

}  // namespace
}  // namespace quillet
