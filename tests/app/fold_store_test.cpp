// Remembered folds: the store on its own (round trip, changed files, a corrupt store, a folder
// that cannot be written, the last 500 files), then the window that fills and reads it when a
// file is closed and opened again.

#include "app/fold_store.h"

#include "model/tree_check.h"
#include "platform/form_window.h"
#include "support/scripted_dialogs.h"
#include "support/state_folder.h"
#include "view/form1.h"
#include "view/row_lookup.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace quillet {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, below the program's private state folder, and
// XDG_STATE_HOME pointing at it while the test runs.
class StateFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = testing::UsePrivateStateFolder() + "/" + name;
        fs::remove_all(folder);
        fs::create_directories(folder);
        previous = std::getenv("XDG_STATE_HOME");
        state = folder + "/state";
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        store = FoldStorePath();
    }

    void TearDown() override
    {
        setenv("XDG_STATE_HOME", previous.c_str(), 1);
        fs::remove_all(folder);
    }

    // A file in the test's folder holding `text`; its identity.
    FileIdentity WriteFile(const std::string& name, const std::string& text)
    {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return IdentifyFile(path);
    }

    FoldRecord Record(const FileIdentity& file)
    {
        FoldRecord record;
        record.file = file;
        record.blocks = 12;
        record.bodies = 5;
        record.expanded = {0, 1, 2, 4};
        record.cursorBlock = 7;
        record.cursorLine = 1;
        record.cursorPlace = -3;
        record.screenRow = 4;
        return record;
    }

    std::string folder;
    std::string state;
    std::string store;
    std::string previous;
};

TEST_F(StateFolder, TheStoreLivesInTheStateFolder)
{
    EXPECT_EQ(store, state + "/quillet/folds");
    setenv("XDG_STATE_HOME", "relative/path", 1);
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    // A relative path is no state folder: the default below the home folder is taken.
    EXPECT_EQ(FoldStorePath(), std::string(home) + "/.local/state/quillet/folds");
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(FoldStorePath(), std::string(home) + "/.local/state/quillet/folds");
}

TEST_F(StateFolder, ARecordComesBackForTheSameFileOnly)
{
    const FileIdentity file = WriteFile("a.c", "int a;\n");
    ASSERT_TRUE(file.Known());
    const FoldRecord record = Record(file);
    ASSERT_TRUE(StoreFoldRecord(store, record));
    FoldRecord read;
    ASSERT_TRUE(LoadFoldRecord(store, file, read));
    EXPECT_EQ(read, record);

    // The folders were made private, and no temporary file is left beside the store.
    struct stat status {};
    ASSERT_EQ(stat((state + "/quillet").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(state.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(state + "/quillet")) {
        ++entries;
        EXPECT_EQ(entry.path().filename(), "folds");
    }
    EXPECT_EQ(entries, 1);

    // The same path with another size or time is another file.
    FileIdentity changed = file;
    changed.size += 1;
    EXPECT_FALSE(LoadFoldRecord(store, changed, read));
    changed = file;
    changed.modifiedNanoseconds += 1;
    EXPECT_FALSE(LoadFoldRecord(store, changed, read));
    EXPECT_FALSE(LoadFoldRecord(store, WriteFile("b.c", "int b;\n"), read));
    EXPECT_FALSE(LoadFoldRecord(store, FileIdentity{}, read));
}

TEST_F(StateFolder, PathsWithAnyCharacterComeBack)
{
    const FileIdentity file = WriteFile("tab\there\\ new\nline.c", "x;\n");
    ASSERT_TRUE(file.Known());
    FoldRecord record = Record(file);
    record.expanded.clear();
    ASSERT_TRUE(StoreFoldRecord(store, record));
    FoldRecord read;
    ASSERT_TRUE(LoadFoldRecord(store, file, read));
    EXPECT_EQ(read, record);
}

TEST_F(StateFolder, ANewRecordForAPathReplacesTheOldOneAndTheLast500Stay)
{
    const FileIdentity first = WriteFile("first.c", "int first;\n");
    FoldRecord old = Record(first);
    ASSERT_TRUE(StoreFoldRecord(store, old));
    FoldRecord newer = old;
    newer.expanded = {3};
    ASSERT_TRUE(StoreFoldRecord(store, newer));
    FoldRecord read;
    ASSERT_TRUE(LoadFoldRecord(store, first, read));
    EXPECT_EQ(read.expanded, std::vector<int>{3});

    std::vector<FileIdentity> files;
    for (int i = 0; i < MaxFoldRecords; ++i) {
        files.push_back(WriteFile("f" + std::to_string(i) + ".c", "int f;\n"));
        ASSERT_TRUE(StoreFoldRecord(store, Record(files.back())));
    }
    // 500 newer files: the first one has been forgotten, the others are all there.
    EXPECT_FALSE(LoadFoldRecord(store, first, read));
    for (const FileIdentity& file : files)
        EXPECT_TRUE(LoadFoldRecord(store, file, read)) << file.path;
    std::ifstream in(store);
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    EXPECT_EQ(lines, 1 + MaxFoldRecords);
}

TEST_F(StateFolder, ACorruptStoreIsIgnoredAndStartedAfresh)
{
    const FileIdentity file = WriteFile("a.c", "int a;\n");
    fs::create_directories(state + "/quillet");
    const std::string garbage[] = {
        "",
        "not a store\n",
        "quillet-folds 1\n7\t1\t2\t3\n",
        "quillet-folds 1\n" + std::to_string(file.size) + "\t" +
            std::to_string(file.modifiedSeconds) + "\t" +
            std::to_string(file.modifiedNanoseconds) + "\t12\t5\t7\t1\t0\t4\t9-2\t" + file.path +
            "\n",
        std::string("quillet-folds 1\n\0\0\0", 19),
    };
    for (const std::string& text : garbage) {
        SCOPED_TRACE(text);
        std::ofstream(store, std::ios::binary) << text;
        FoldRecord read;
        EXPECT_FALSE(LoadFoldRecord(store, file, read));
        ASSERT_TRUE(StoreFoldRecord(store, Record(file)));
        ASSERT_TRUE(LoadFoldRecord(store, file, read));
        EXPECT_EQ(read, Record(file));
    }
    // A folder where the store should be cannot be read or replaced.
    fs::remove(store);
    fs::create_directories(store);
    FoldRecord read;
    EXPECT_FALSE(LoadFoldRecord(store, file, read));
    EXPECT_FALSE(StoreFoldRecord(store, Record(file)));
}

TEST_F(StateFolder, AFolderThatCannotBeMadeStoresNothing)
{
    const FileIdentity file = WriteFile("a.c", "int a;\n");
    // A file stands where the state folder should be: even root cannot make folders in it.
    std::ofstream(state) << "in the way";
    const std::string blocked = FoldStorePath();
    EXPECT_FALSE(StoreFoldRecord(blocked, Record(file)));
    FoldRecord read;
    EXPECT_FALSE(LoadFoldRecord(blocked, file, read));
    EXPECT_FALSE(StoreFoldRecord("", Record(file)));
}

// --- The window ---

const char* const FoldedFile =
    "int a;\n"
    "void f()\n"
    "{\n"
    "    if (a)\n"
    "    {\n"
    "        a = 2;\n"
    "    }\n"
    "    while (a)\n"
    "    {\n"
    "        a--;\n"
    "    }\n"
    "}\n"
    "void g()\n"
    "{\n"
    "    a = 3;\n"
    "}\n";

class RememberedFolds : public StateFolder {
protected:
    void SetUp() override
    {
        StateFolder::SetUp();
        path = folder + "/folded.c";
        std::ofstream(path, std::ios::binary) << FoldedFile;
        Start();
    }

    void Start()
    {
        form = std::make_unique<TForm1>();
        form->AfterConstruction();
        form->SetBounds(form->Left(), form->Top(), 60 * 8 + 30, 12 * 18 + 117);
    }

    // The states of the blocks with bodies, in source order: "+" expanded, "-" collapsed.
    std::string Folds()
    {
        std::string folds;
        Node& root = form->document.root;
        for (LinePos pos = NextSourceLine({&root, root.strings.first}); !pos.IsNull();
             pos = NextSourceLine(pos)) {
            if (pos.line == pos.node->strings.first && pos.node->count > 0)
                folds += pos.node->state == StateExpanded ? '+' : '-';
        }
        return folds;
    }

    int Number() { return form->SourceLineNumber({form->curNode, form->curLine}); }

    testing::ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
    std::string path;
};

TEST_F(RememberedFolds, AnUnchangedFileOpensAsItWasClosed)
{
    ASSERT_FALSE(form->OpenFile(path));
    EXPECT_EQ(Folds(), "----");
    form->GoToLine(10);  // "a--;", inside the while block: f and while open
    form->ExpandBlock1Click();
    EXPECT_EQ(Folds(), "+-+-");
    ASSERT_EQ(form->curLine->text, "a--;");
    const int place = 1;
    form->cursorCol += place;
    const int screenRow = form->cursorRow - form->topRow;
    form->New2Click();
    EXPECT_TRUE(fs::exists(store));
    EXPECT_EQ(Folds(), "");

    ASSERT_FALSE(form->OpenFile(path));
    EXPECT_EQ(Folds(), "+-+-");
    EXPECT_EQ(form->curLine->text, "a--;");
    EXPECT_EQ(form->scrollCol + form->cursorCol - TextColumn(*form->curNode), place);
    EXPECT_EQ(form->cursorRow - form->topRow, screenRow);
    EXPECT_EQ(Number(), 10);
    EXPECT_EQ(CheckTree(form->document.root), "");
    EXPECT_EQ(form->cursorRow, RowNumber({form->curNode, form->curLine}));
    EXPECT_EQ(form->topPos, DocumentRowByWalk(form->document.root, form->topRow));
    EXPECT_TRUE(dialogs.asked.empty());

    // Closing the program stores them too; a new window reads them.
    form->CollapseAll1Click();
    form->GoToLine(15);
    bool canClose = true;
    form->FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);
    Start();
    ASSERT_FALSE(form->OpenFile(path));
    EXPECT_EQ(Folds(), "---+");
    EXPECT_EQ(form->curLine->text, "a = 3;");
}

TEST_F(RememberedFolds, AChangedFileOpensCollapsed)
{
    ASSERT_FALSE(form->OpenFile(path));
    form->ExpandAll1Click();
    form->GoToLine(6);
    form->New2Click();
    // Another program changes the file.
    std::ofstream(path, std::ios::binary) << std::string(FoldedFile) + "int b;\n";
    ASSERT_FALSE(form->OpenFile(path));
    EXPECT_EQ(Folds(), "----");
    EXPECT_EQ(form->cursorRow, 1);
    EXPECT_EQ(Number(), 1);
}

TEST_F(RememberedFolds, ChangesThrownAwayAreNotRemembered)
{
    ASSERT_FALSE(form->OpenFile(path));
    form->ExpandAll1Click();
    form->GoToLine(15);
    QTest::keyClick(form->Window().client, 'x');
    ASSERT_EQ(form->modified, 1);
    dialogs.Answer(mrNo);
    form->New2Click();
    EXPECT_FALSE(fs::exists(store));
    ASSERT_FALSE(form->OpenFile(path));
    EXPECT_EQ(Folds(), "----");
}

TEST_F(RememberedFolds, ChangesSavedAreRemembered)
{
    ASSERT_FALSE(form->OpenFile(path));
    form->GoToLine(15);
    QTest::keyClick(form->Window().client, 'b');
    dialogs.Answer(mrYes);  // save them
    form->New2Click();
    EXPECT_TRUE(dialogs.Unused() == 0);
    ASSERT_TRUE(fs::exists(store));
    ASSERT_FALSE(form->OpenFile(path));
    EXPECT_EQ(form->curLine->text, "ba = 3;");
    EXPECT_EQ(Folds(), "---+");
}

TEST_F(RememberedFolds, ADocumentNeverSavedIsNotRemembered)
{
    QTest::keyClick(form->Window().client, 'x');
    form->modified = 0;
    form->New2Click();
    EXPECT_FALSE(fs::exists(state));
}

TEST_F(RememberedFolds, AStoreThatCannotBeReadOrWrittenChangesNothing)
{
    fs::create_directories(state + "/quillet");
    std::ofstream(store, std::ios::binary) << "quillet-folds 1\ngarbage\tgarbage\n";
    ASSERT_FALSE(form->OpenFile(path));
    EXPECT_EQ(Folds(), "----");
    form->ExpandAll1Click();
    form->New2Click();
    // The corrupt store was replaced by a sound one.
    ASSERT_FALSE(form->OpenFile(path));
    EXPECT_EQ(Folds(), "++++");

    // A file where the state folder should be: nothing is stored, nothing is said.
    fs::remove_all(state);
    std::ofstream(state) << "in the way";
    form->CollapseAll1Click();
    form->New2Click();
    ASSERT_FALSE(form->OpenFile(path));
    EXPECT_EQ(Folds(), "----");
    EXPECT_TRUE(dialogs.asked.empty());
}

}  // namespace
}  // namespace quillet
