// The About window, and the start and end of the program.

#include "app/editor.h"
#include "app/unit2.h"
#include "view/form1.h"

#include "platform/application.h"
#include "platform/form_window.h"
#include "platform/icon.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QObject>
#include <QSize>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace quillet {
namespace {

// Checks the two windows both alone and inside a running program. The first tests build the forms
// directly and reach the About window through the global Form2; the start-up tests go through
// TApplication or RunEditor, which fill in Form1 and Form2 themselves. Running the program blocks
// until its event loop ends, so those tests queue a zero-delay timer first, and its callback looks
// at the live window and then closes it. What the callback saw is copied into locals or written to
// lifeLog, because the forms are gone by the time the results are compared.
TEST(About, HasItsCaptionPlaceAndFourLabels)
{
    TForm2 about;
    EXPECT_EQ(about.Caption(), "About ...");
    EXPECT_EQ(about.Left(), 252);
    EXPECT_EQ(about.Top(), 181);
    EXPECT_EQ(about.Width(), 285);
    EXPECT_EQ(about.Height(), 160);
    EXPECT_FALSE(about.Visible());
    EXPECT_EQ(about.Color(), clBtnFace);
    const Qt::WindowFlags flags = about.Window().windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

    // The label is held by reference, so the table reads the live labels of `about`, which must
    // outlive it.
    struct Expected {
        const TLabel& label;
        int left;
        int top;
        const char* caption;
    };
    const Expected labels[] = {
        {about.Label1, 16, 16, "Program: Quillet "},
        {about.Label2, 72, 40, "Version 0.1 (build 28.07.04)"},
        {about.Label3, 16, 80, "Written by the Quillet developers"},
        {about.Label4, 72, 104, ""},
    };
    for (const Expected& expected : labels) {
        SCOPED_TRACE(expected.caption);
        EXPECT_EQ(expected.label.Caption(), expected.caption);
        EXPECT_EQ(expected.label.Left(), expected.left);
        EXPECT_EQ(expected.label.Top(), expected.top);
        EXPECT_EQ(expected.label.Font().Name, "MS Sans Serif");
        EXPECT_EQ(expected.label.Font().Height, -13);
        // The caption and place are checked twice, on the TLabel and on the Qt widget behind it,
        // so a property that is stored but not passed on is noticed. The cast is unchecked and
        // relies on the peer being a QLabel.
        const auto* shown = static_cast<const QLabel*>(expected.label.Peer()->widget);
        EXPECT_EQ(shown->text().toStdString(), expected.caption);
        EXPECT_EQ(shown->pos(), QPoint(expected.left, expected.top));
    }
}

// Qt's list holds hidden windows and the main form as well, so both the visibility and the title
// are tested. A second About window would make the count 2.
int VisibleAboutWindows()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += widget->isVisible() && widget->windowTitle() == "About ...";
    return count;
}

TEST(About, TheHelpMenuShowsItOnceAndItsCloseBoxHidesItUntilShownAgain)
{
    TForm1 main;
    TForm2 about;
    // The menu handler finds the window through this global, so it must be set before the first
    // click.
    Form2 = &about;
    main.About1Click();
    EXPECT_TRUE(about.Visible());
    main.About1Click();
    EXPECT_EQ(VisibleAboutWindows(), 1);
    about.Close();
    EXPECT_FALSE(about.Visible());
    // Clicks the menu item instead of calling its handler, which also checks that the two are
    // connected.
    main.About1.Click();
    EXPECT_TRUE(about.Visible());
    about.Hide();
    // `about` is a local, so leaving the pointer set would hand later tests a dead window.
    Form2 = nullptr;
}

// Forms that write down their creation and destruction.
std::vector<std::string> lifeLog;

// The constructor logs after TForm1's has run and the destructor logs before TForm1's runs.
// "destroy main" can reach the log only if FormDestroy is called while the object is still a
// LoggedMain: a virtual call from TForm1's own destructor would miss this override.
class LoggedMain : public TForm1 {
public:
    LoggedMain() { lifeLog.push_back("construct main"); }
    ~LoggedMain() noexcept override { lifeLog.push_back("destruct main"); }
    void FormCreate() override
    {
        lifeLog.push_back("create main");
        TForm1::FormCreate();
    }
    void FormDestroy() override
    {
        lifeLog.push_back("destroy main");
        TForm1::FormDestroy();
    }
};

class LoggedAbout : public TForm2 {
public:
    LoggedAbout() { lifeLog.push_back("construct about"); }
    ~LoggedAbout() override { lifeLog.push_back("destruct about"); }
};

TEST(StartUp, MakesTheMainWindowThenTheHiddenAboutWindowAndEndsWhenTheMainOneCloses)
{
    lifeLog.clear();
    {
        // The application lives in an inner block, so the forms it destroys have written their
        // last entries before the log is compared.
        int argc = 1;
        char name[] = "quillet";
        // The name and the array are declared before the application and so outlive it; Qt goes on
        // using argc and argv as long as its application object exists.
        char* argv[] = {name, nullptr};
        TApplication application(argc, argv);
        application.Initialize();
        application.CreateForm<LoggedMain>(Form1);
        EXPECT_EQ(application.MainForm(), Form1);
        EXPECT_EQ(Form1->Caption(), "Noname.cpp");
        EXPECT_EQ(Form1->viewReady, 1);
        application.CreateForm<LoggedAbout>(Form2);
        EXPECT_FALSE(Form2->Visible());
        EXPECT_FALSE(Form1->Visible());

        // Closing the main window ends the program though the About window is open.
        bool timedOut = false;
        // The calls are cancelled with this scope: one left pending, as the time-out is after
        // a quick run, would fire in a later test and write into this long-gone frame.
        QObject scope;
        // A zero-delay timer fires only once the loop runs, so this sees the window that Run has
        // shown, while the check above found it still hidden.
        QTimer::singleShot(0, &scope, [] {
            EXPECT_TRUE(Form1->Visible());
            Form1->About1Click();
            Form1->Close();
        });
        // Without this limit a main window whose closing did not end the loop would hang the test
        // run instead of failing.
        QTimer::singleShot(10000, &scope, [&] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        application.Run();
        EXPECT_FALSE(timedOut);
        EXPECT_FALSE(Form1->Visible());
        lifeLog.push_back("run returned");
    }
    Form1 = nullptr;
    Form2 = nullptr;
    // The order shows that FormCreate runs within CreateForm, before the next form is made, and
    // that the forms are destroyed in the reverse order of their creation, after Run has returned.
    EXPECT_EQ(lifeLog, (std::vector<std::string>{"construct main", "create main",
                                                 "construct about", "run returned",
                                                 "destruct about", "destroy main",
                                                 "destruct main"}));
}

// `exists` picks the path passed to RunEditor and also the first line expected: the file's text,
// or an empty line when it cannot be read.
struct CommandLineCase {
    const char* name;
    bool exists;
    const char* caption;
    std::vector<std::string> asked;
};

TEST(StartUp, AFileNamedOnTheCommandLineIsOpenedAsOpenOpensIt)
{
    const std::string folder = ::testing::TempDir();
    const std::string present = folder + "quillet-start-up.cpp";
    const std::string missing = folder + "quillet-start-up-missing.cpp";
    std::FILE* file = std::fopen(present.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("int f()\n{\n    return 1;\n}\n", file);
    std::fclose(file);
    // A file left over from an earlier run would make the unreadable case readable.
    std::remove(missing.c_str());
    const CommandLineCase cases[] = {
        {"a file", true, "quillet-start-up.cpp", {}},
        {"a file that cannot be read", false, "Noname.cpp",
         {"ShowMessage: Can't open file: " + missing}},
    };
    for (const CommandLineCase& test : cases) {
        SCOPED_TRACE(test.name);
        testing::ScriptedDialogs dialogs;
        std::string caption;
        std::string firstLine;
        // Neither 0 nor 1, so the check for 0 fails if the callback never ran.
        int modified = -1;
        QObject scope;  // cancels the call if the editor never runs its loop
        QTimer::singleShot(0, &scope, [&] {
            caption = Form1->Caption();
            firstLine = Form1->document.root.firstSub->strings.first->text;
            modified = Form1->modified;
            Form1->Close();
        });
        int argc = 1;
        char name[] = "quillet";
        char* argv[] = {name, nullptr};
        // The result is 0 for the unreadable file too: the editor reports it and goes on with an
        // empty document.
        EXPECT_EQ(RunEditor(argc, argv, test.exists ? present : missing), 0);
        EXPECT_EQ(caption, test.caption);
        EXPECT_EQ(firstLine, test.exists ? "int f()" : "");
        EXPECT_EQ(modified, 0);
        EXPECT_EQ(dialogs.asked, test.asked);
        EXPECT_EQ(Form1, nullptr);
    }
    std::remove(present.c_str());
}

// Writes down, with each message, whether the main window was on the screen and had its icon.
class WindowWatchingDialogs : public testing::ScriptedDialogs {
public:
    void ShowMessage(const std::string& text) override
    {
        // The null test comes first because a message may be shown while there is no main window.
        windowShown.push_back(Form1 != nullptr && Form1->Visible() &&
                              !Form1->Window().windowIcon().isNull());
        ScriptedDialogs::ShowMessage(text);
    }
    // One entry for each message, in order, so comparing with a single true also proves that just
    // one was shown.
    std::vector<bool> windowShown;
};

TEST(StartUp, OfSeveralFilesTheFirstIsOpenedAndAMessageOverTheWindowSaysSo)
{
    const std::string present = ::testing::TempDir() + "quillet-start-up-first.cpp";
    std::FILE* file = std::fopen(present.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("x;\n", file);
    std::fclose(file);
    WindowWatchingDialogs dialogs;
    std::string caption;
    QObject scope;  // cancels the call if the editor never runs its loop
    QTimer::singleShot(0, &scope, [&] {
        caption = Form1->Caption();
        Form1->Close();
    });
    int argc = 1;
    char name[] = "quillet";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(RunEditor(argc, argv, present, "Only one file is opened at a time."), 0);
    EXPECT_EQ(caption, "quillet-start-up-first.cpp");
    EXPECT_EQ(dialogs.asked,
              (std::vector<std::string>{"ShowMessage: Only one file is opened at a time."}));
    EXPECT_EQ(dialogs.windowShown, std::vector<bool>{true});
    std::remove(present.c_str());
}

TEST(ApplicationIcon, TheProgramCarriesItsIconInBothSizesUnderItsApplicationId)
{
    // An unknown name must be refused; otherwise the success asserted next would prove little.
    EXPECT_FALSE(SetApplicationIcon("no-such-program"));
    ASSERT_TRUE(SetApplicationIcon(ApplicationId()));
    EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), ApplicationId());
    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(48, 48)));
    EXPECT_TRUE(sizes.contains(QSize(256, 256)));
    // A window made afterwards shows it.
    TForm2 about;
    EXPECT_EQ(about.Window().windowIcon().availableSizes(), sizes);
}

// Reports what it is asked to show on standard error, so that a test can see it after the
// process died.
class StderrDialogs : public Dialogs {
public:
    int MessageDlg(const std::string&, TMsgDlgType, TMsgDlgButtons, int) override
    {
        return mrCancel;
    }
    void ShowMessage(const std::string& text) override
    {
        std::fprintf(stderr, "shown: %s\n", text.c_str());
    }
    bool ExecuteOpen(TOpenDialog&) override { return false; }
    bool ExecuteSave(TSaveDialog&) override { return false; }
};

TEST(StartUpDeathTest, AFailedIntegrityCheckIsShownThenEndsTheProgram)
{
    StderrDialogs dialogs;
    Dialogs* previous = InstallDialogs(&dialogs);
    // The numero sign reaches the message box as it is written, in UTF-8.
    EXPECT_DEATH(ShowFatalAndAbort("Fatal error \u21161 in function AddBeforeString"),
                 "shown: Fatal error \u21161 in function AddBeforeString");
    // Only the child died, so the parent still has to put back the earlier dialogs before the
    // local ones go out of scope.
    InstallDialogs(previous);
}

}  // namespace
}  // namespace quillet
