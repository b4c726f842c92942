// File > Open Recent: the list's rule, and the menu over the settings file.

#include "app/recent_files.h"
#include "platform/settings.h"
#include "support/scripted_dialogs.h"
#include "view/form1.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quillet {
namespace {

namespace fs = std::filesystem;
using List = std::vector<std::string>;

TEST(RecentFiles, TheLatestComesFirstOnceAndTheListKeepsTen)
{
    EXPECT_EQ(WithRecentFile({}, "/a.c"), (List{"/a.c"}));
    EXPECT_EQ(WithRecentFile({"/a.c", "/b.c"}, "/c.c"), (List{"/c.c", "/a.c", "/b.c"}));
    // A path already in the list moves to the front instead of being added twice, and the others
    // keep their order.
    EXPECT_EQ(WithRecentFile({"/a.c", "/b.c", "/c.c"}, "/b.c"), (List{"/b.c", "/a.c", "/c.c"}));
    List full;
    for (int i = 0; i < 10; ++i)
        full.push_back("/" + std::to_string(i) + ".c");
    const List added = WithRecentFile(full, "/new.c");
    ASSERT_EQ(added.size(), RecentFileLimit);
    EXPECT_EQ(added.front(), "/new.c");
    EXPECT_EQ(added.back(), "/8.c");
    EXPECT_EQ(WithoutRecentFile({"/a.c", "/b.c"}, "/a.c"), (List{"/b.c"}));
    EXPECT_EQ(WithoutRecentFile({"/a.c"}, "/x.c"), (List{"/a.c"}));
    // The path is made absolute and its dots are resolved, so one file reached by two spellings
    // gets one entry.
    EXPECT_EQ(RecentFilePath("/tmp/x/../a.c"), "/tmp/a.c");
    EXPECT_EQ(RecentFilePath("a.c"), (fs::current_path() / "a.c").string());
}

class RecentMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's folder.
        folder = fs::temp_directory_path() / ("quillet-recent-" + std::to_string(getpid()));
        fs::create_directories(folder);
        // The list lives in the settings, not in this folder, so it is emptied before and after a
        // test. Otherwise paths from one test would show up in the menu of the next.
        WriteRecentFiles({});
        form.AfterConstruction();
    }
    void TearDown() override
    {
        WriteRecentFiles({});
        fs::remove_all(folder);
    }
    std::string Write(const std::string& name)
    {
        const std::string path = (folder / name).string();
        std::ofstream(path) << "int " << name.substr(0, 1) << ";\n";
        return path;
    }
    List Captions()
    {
        // The menu is filled here, so the items a test clicks afterwards are those of the latest
        // Captions call.
        form.FillRecentMenu();
        List captions;
        for (const TMenuItem* item : form.OpenRecent1.Items())
            captions.push_back(item->Caption + (item->Enabled ? "" : " (disabled)"));
        return captions;
    }

    fs::path folder;
    testing::ScriptedDialogs dialogs;
    TForm1 form;
};

TEST_F(RecentMenu, FilesOpenedAndSavedComeFirstAndAMissingOneLeaves)
{
    // An empty list still gives one item, which cannot be chosen.
    EXPECT_EQ(Captions(), (List{"(none) (disabled)"}));
    const std::string a = Write("a.c");
    const std::string b = Write("b.c");
    ASSERT_FALSE(form.OpenFile(a));
    ASSERT_FALSE(form.OpenFile(b));
    EXPECT_EQ(Captions(), (List{"&1  " + b, "&2  " + a}));
    EXPECT_EQ(ReadStringListSetting("RecentFiles/files"), (List{b, a}));
    // Chosen from the menu, a file opens and comes first.
    form.OpenRecent1.Items()[1]->Click();
    EXPECT_EQ(form.fileName, a);
    EXPECT_EQ(Captions(), (List{"&1  " + a, "&2  " + b}));
    // Saving notes the file too.
    form.fileName = (folder / "c&d.c").string();
    ASSERT_FALSE(form.SaveDocument());
    // The ampersand of the name is doubled, since a single one would mark a shortcut letter as the
    // one before the number does.
    EXPECT_EQ(Captions()[0], "&1  " + (folder / "c&&d.c").string());
    // A file that is gone leaves the list, and the status bar says so.
    fs::remove(b);
    // After the save the list is c&d.c, a.c, b.c, so index 2 is the file just deleted.
    form.OpenRecent1.Items()[2]->Click();
    EXPECT_EQ(form.StatusBar1.Panels(0).Text(),
              "No longer there, removed from Open Recent: " + b);
    // The failed choice leaves the open document in place.
    EXPECT_EQ(form.fileName, (folder / "c&d.c").string());
    EXPECT_EQ(Captions().size(), 2u);
    EXPECT_TRUE(dialogs.asked.empty());
}

}  // namespace
}  // namespace quillet
