/*
 * Checks the command line at three levels: the parsing alone, the run on string streams inside the
 * test, and the built program started through the shell, which needs QUILLET_BINARY to be defined.
 * ParseCommandLine turns the arguments into an action with its files, lines or mistake, and
 * RunCommandLine carries that out and returns the exit status: 0 for success, 1 when a file
 * failed, 2 for a mistake in the arguments. RunArguments joins these two steps, and RunProgram
 * does the same from outside with its output redirected to files. Tests that need files make a
 * Folder of their own, which must outlive the run.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

namespace quillet {
namespace {

using Action = CommandLine::Action;

// A new temporary directory that is deleted with all its content when the object goes. It cannot
// be copied, since two owners would both delete the same directory.
class Folder {
public:
    Folder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quillet-cli-XXXXXX").string();
        // mkdtemp makes the directory and writes its real name over the six X characters in place.
        // It therefore needs a buffer it can change, and path is taken after the call.
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary directory");
        path = pattern;
    }
    ~Folder() { std::filesystem::remove_all(path); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        std::string fileName = path + "/" + name;
        // Binary mode keeps carriage returns and bytes outside ASCII exactly as the test gives
        // them.
        std::ofstream(fileName, std::ios::binary) << bytes;
        return fileName;
    }

    std::string path;
};

// Gives an empty string for a file that cannot be opened.
std::string Read(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Tells whether a file was replaced: a new file renamed over the old one has another inode, even
// with the same content. If stat fails the result is 0, from the zeroed structure.
ino_t Inode(const std::string& fileName)
{
    struct stat status {};
    stat(fileName.c_str(), &status);
    return status.st_ino;
}

struct ParseCase {
    std::vector<std::string> arguments;
    Action action;
    std::vector<std::string> files;
    std::string mistake;
};

TEST(ParseCommandLine, ReadsTheOptions)
{
    // The files column also shows where parsing stops. Help, version, an unknown option and an
    // unknown value end it at once, so "--version --bogus" reports no mistake and "--frmat a.c"
    // has no files. Mistakes about a combination, such as -i without --format, are found after all
    // arguments were read, so there the files are present. After "--" even -i is a file name.
    const ParseCase cases[] = {
        {{}, Action::OpenWindow, {}, ""},
        {{"a.c"}, Action::OpenWindow, {"a.c"}, ""},
        // A file manager may pass several files: each opens in a window of its own.
        {{"a.c", "b.c"}, Action::OpenWindow, {"a.c", "b.c"}, ""},
        {{"--format", "a.c"}, Action::Format, {"a.c"}, ""},
        {{"--format", "a.c", "b.c"}, Action::Format, {"a.c", "b.c"}, ""},
        {{"--format", "-i", "a.c", "b.c"}, Action::FormatInPlace, {"a.c", "b.c"}, ""},
        {{"-i", "--format", "a.c"}, Action::FormatInPlace, {"a.c"}, ""},
        {{"--format", "--", "-i"}, Action::Format, {"-i"}, ""},
        {{"--help"}, Action::Help, {}, ""},
        {{"--format", "a.c", "-h"}, Action::Help, {"a.c"}, ""},
        {{"--version"}, Action::Version, {}, ""},
        {{"a.c", "--version", "--bogus"}, Action::Version, {"a.c"}, ""},
        {{"--format"}, Action::Mistake, {}, "--format needs at least one file"},
        {{"--format", "-i"}, Action::Mistake, {}, "--format needs at least one file"},
        {{"-i", "a.c"}, Action::Mistake, {"a.c"}, "-i works only with --format"},
        {{"--frmat", "a.c"}, Action::Mistake, {}, "unknown option --frmat"},
        {{"--format", "--indent=tab", "--braces=attach", "a.c"}, Action::Format, {"a.c"}, ""},
        {{"--format", "--indent=0", "a.c"}, Action::Mistake, {}, "unknown value in --indent=0"},
        {{"--format", "--braces=gnu", "a.c"}, Action::Mistake, {},
         "unknown value in --braces=gnu"},
        {{"--indent=2", "a.c"}, Action::Mistake, {"a.c"},
         "--indent and --braces work only with --format"},
    };
    for (const ParseCase& parseCase : cases) {
        CommandLine commandLine = ParseCommandLine(parseCase.arguments);
        std::string shown;
        for (const std::string& argument : parseCase.arguments)
            shown += argument + " ";
        EXPECT_EQ(commandLine.action, parseCase.action) << shown;
        EXPECT_EQ(commandLine.files, parseCase.files) << shown;
        EXPECT_EQ(commandLine.mistake, parseCase.mistake) << shown;
    }
}

TEST(ParseCommandLine, APlaceOnTheCommandLineGivesTheLineToShow)
{
    Folder folder;
    const std::string odd = folder.Write("odd:7", "int x;\n");  // a file whose name ends so
    const std::string plain = folder.path + "/a.c";
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> files;
        std::vector<int> lines;
    } cases[] = {
        {{plain + ":12"}, {plain}, {12}},
        {{plain + ":12:5"}, {plain}, {12}},  // as a compiler writes a place
        {{"+30", plain}, {plain}, {30}},
        {{plain, "+4", "b.c:9"}, {plain, "b.c:9"}, {0, 4}},  // after "+LINE", the name as it is
        {{odd}, {odd}, {0}},
        {{odd + ":3"}, {odd}, {3}},
        {{plain + ":x"}, {plain + ":x"}, {0}},
        {{plain + ":"}, {plain + ":"}, {0}},
        {{"+0", plain}, {"+0", plain}, {0, 0}},
        {{"--", "+5"}, {"+5"}, {0}},
    };
    for (const auto& item : cases) {
        const CommandLine commandLine = ParseCommandLine(item.arguments);
        EXPECT_EQ(commandLine.action, Action::OpenWindow) << item.arguments[0];
        EXPECT_EQ(commandLine.files, item.files) << item.arguments[0];
        EXPECT_EQ(commandLine.lines, item.lines) << item.arguments[0];
    }
    // Formatting takes file names as they are.
    EXPECT_EQ(ParseCommandLine({"--format", plain + ":12"}).files,
              std::vector<std::string>{plain + ":12"});
}

TEST(UnopenedFilesNotice, NamesTheFilesWhoseWindowsCouldNotBeStarted)
{
    // The first file is named as it was given and the rest are counted, so two files give "1 other
    // file" and three give "2 other files". With no files the notice is empty.
    const struct {
        std::vector<std::string> unopened;
        std::string notice;
    } cases[] = {
        {{}, ""},
        {{"b.c"}, "No window could be started for b.c: it was not opened."},
        {{"dir/b.c", "c.h"},
         "No window could be started for dir/b.c and 1 other file: they were not opened."},
        {{"b.c", "c.h", "d.c"},
         "No window could be started for b.c and 2 other files: they were not opened."},
    };
    for (const auto& noticeCase : cases)
        EXPECT_EQ(UnopenedFilesNotice(noticeCase.unopened), noticeCase.notice);
}

struct Outcome {
    int status;
    std::string out;
    std::string errors;
};

// Runs the command line inside the test, with no process started. The status is taken first, so
// both streams are complete when their text is read.
Outcome RunArguments(const std::vector<std::string>& arguments)
{
    std::ostringstream out;
    std::ostringstream errors;
    int status = RunCommandLine(ParseCommandLine(arguments), out, errors);
    return {status, out.str(), errors.str()};
}

// The same code before and after the default layout. The names are shared, so changing either text
// affects the tests of the built program too.
const std::string messy = "int main() {\n\tif (x) { y(); }\n  return 0;\n}\n";
const std::string tidy =
    "int main()\n{\n    if (x)\n    {\n        y();\n    }\n    return 0;\n}\n";

TEST(RunCommandLine, FormatWritesEachFileToStandardOutput)
{
    Folder folder;
    std::string first = folder.Write("a.c", messy);
    // This file is already laid out and must come through with its carriage returns, even after a
    // file that uses plain line ends.
    std::string second = folder.Write("b.c", "x;\r\ny;\r\n");
    Outcome run = RunArguments({"--format", first, second});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, tidy + "x;\r\ny;\r\n");
    EXPECT_EQ(run.errors, "");
    // Without -i the file itself is left alone.
    EXPECT_EQ(Read(first), messy);
}

TEST(RunCommandLine, FormatLaysOutWithTheIndentationAndBracesAsked)
{
    Folder folder;
    const std::string file = folder.Write("a.c", "int f()\n{\n    if (a)\n    {\n        b();\n"
                                                 "    }\n    else\n    {\n        c();\n    }\n}\n");
    // Attached braces also join "} else {" on one line, where the input has it on three.
    EXPECT_EQ(RunArguments({"--format", "--indent=tab", "--braces=attach", file}).out,
              "int f() {\n\tif (a) {\n\t\tb();\n\t} else {\n\t\tc();\n\t}\n}\n");
    // With --indent alone the braces keep their default place, on lines of their own.
    EXPECT_EQ(RunArguments({"--format", "--indent=2", file}).out,
              "int f()\n{\n  if (a)\n  {\n    b();\n  }\n  else\n  {\n    c();\n  }\n}\n");
}

TEST(RunCommandLine, FormatReadsEachFileInTheEncodingOpenWould)
{
    // Tab stops count cells: the micro sign is two bytes and one cell of a UTF-8 file, two
    // cells of a Windows-1251 one (where the second byte makes it no UTF-8). The byte-order
    // mark stays, as Save keeps it.
    Folder folder;
    // The tab leads to the stop at cell 8. In the first file "// " and the micro sign fill 4 cells
    // and the mark at the start fills none, so 4 spaces follow. In the second, two one-byte
    // characters make it 5 cells, so 3 spaces follow.
    const std::string utf8 = folder.Write("u.c", "\xEF\xBB\xBF// \xC2\xB5\tx\n");
    const std::string cp1251 = folder.Write("w.c", "// \xB5\xE0\tx\n");
    Outcome run = RunArguments({"--format", utf8, cp1251});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\xEF\xBB\xBF// \xC2\xB5    x\n// \xB5\xE0   x\n");
    run = RunArguments({"--format", "-i", utf8});
    EXPECT_EQ(Read(utf8), "\xEF\xBB\xBF// \xC2\xB5    x\n");
}

TEST(RunCommandLine, FileThatCannotBeReadFailsWithoutStoppingTheOthers)
{
    Folder folder;
    std::string missing = folder.path + "/missing.c";
    std::string present = folder.Write("a.c", messy);
    // The missing file comes first, so the output of the other one shows that the run went on. The
    // status is still 1.
    Outcome run = RunArguments({"--format", missing, present});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, tidy);
    EXPECT_EQ(run.errors, "quillet: " + missing + ": No such file or directory\n");

    // In place, nothing goes to standard output, and the file that can be read is still rewritten.
    run = RunArguments({"--format", "-i", missing, present});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.errors, "quillet: " + missing + ": No such file or directory\n");
    EXPECT_EQ(Read(present), tidy);
}

TEST(RunCommandLine, InPlaceRewritesOnlyFilesThatChange)
{
    Folder folder;
    std::string changed = folder.Write("a.c", messy);
    std::string alreadyTidy = folder.Write("b.c", tidy);
    // Its layout begins with all of it: only the line end at the end is missing.
    std::string prefixOfItsLayout = folder.Write("c.c", "x;\ny;");
    // A mode that a newly created file would hardly get by default, so the check at the end shows
    // that the rewriting carried it over.
    chmod(changed.c_str(), 0640);
    ino_t tidyInode = Inode(alreadyTidy);
    Outcome run =
        RunArguments({"--format", "-i", changed, alreadyTidy, prefixOfItsLayout});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(Read(changed), tidy);
    EXPECT_EQ(Read(alreadyTidy), tidy);
    // The same text would also be there after a needless rewrite. The unchanged inode shows that
    // the file was not replaced.
    EXPECT_EQ(Inode(alreadyTidy), tidyInode);
    // The file is 5 bytes long and its layout 6. A comparison that stopped at the file's length
    // would find no difference and leave the line end out.
    EXPECT_EQ(Read(prefixOfItsLayout), "x;\ny;\n");
    struct stat status {};
    stat(changed.c_str(), &status);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(RunCommandLine, AFileWhoseCodeTheLayoutWouldChangeIsNotWritten)
{
    Folder folder;
    const std::string strayText = "x;\n}\ny;\n";
    const std::string shapesText = "#if A\nint f() {\n#else\nint g() {\n#endif\n}\n";
    // The branches of the #if make the braces uneven, and the layout looks odd, but it keeps all
    // of the code, so it is written.
    const std::string shapesTidy = "#if A\nint f()\n{\n    #else\n    int g() {\n    #endif\n}\n";
    std::string stray = folder.Write("stray.c", strayText);
    std::string shapes = folder.Write("shapes.c", shapesText);
    std::string other = folder.Write("a.c", messy);
    // The report begins the same in both modes. Its ending tells whether output was withheld or a
    // file was left as it is.
    const std::string report = "quillet: " + stray +
                               ":2: the layout would change the code here (\"}\" is removed); ";

    Outcome run = RunArguments({"--format", stray, shapes, other});
    EXPECT_EQ(run.status, 1);
    // The refused file adds nothing to the output, not even its original text, while the two after
    // it are still written.
    EXPECT_EQ(run.out, shapesTidy + tidy);
    EXPECT_EQ(run.errors, report + "nothing is written for it\n");

    run = RunArguments({"--format", "-i", stray, shapes, other});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.errors, report + "the file is left as it is\n");
    EXPECT_EQ(Read(stray), strayText);
    EXPECT_EQ(Read(shapes), shapesTidy);
    EXPECT_EQ(Read(other), tidy);
}

TEST(RunCommandLine, InPlaceReportsAFileThatCannotBeWritten)
{
    // This file can be read, but the kernel lets nobody replace it, so the failure comes when
    // writing and does not depend on the user's rights.
    std::string fileName = "/proc/self/status";
    Outcome run = RunArguments({"--format", "-i", fileName});
    EXPECT_EQ(run.status, 1);
    // rfind from position 0 checks the beginning alone, because the system's reason after the file
    // name may vary.
    EXPECT_EQ(run.errors.rfind("quillet: " + fileName + ": ", 0), 0u) << run.errors;
    EXPECT_EQ(run.errors.find("Can't"), std::string::npos) << run.errors;
}

TEST(RunCommandLine, HelpAndMistakes)
{
    Outcome run = RunArguments({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, UsageText());
    EXPECT_NE(run.out.find("--format -i FILE..."), std::string::npos);

    EXPECT_NE(run.out.find("--version"), std::string::npos);
    EXPECT_NE(run.out.find("--in-place"), std::string::npos);
    // The entry for the bare "--", found by the spaces around it, since "--" alone would match any
    // long option.
    EXPECT_NE(run.out.find("  --   "), std::string::npos);

    run = RunArguments({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string("quillet ") + QUILLET_VERSION + "\n");
    EXPECT_EQ(run.errors, "");

    run = RunArguments({"--bogus"});
    // 2 sets a mistake in the arguments apart from 1, a file that failed. The usage text is not
    // printed, so standard output stays empty for a pipe.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.errors,
              "quillet: unknown option --bogus\nTry 'quillet --help' for more information.\n");
}

#ifdef QUILLET_BINARY

// Runs the built program through the shell; returns its exit status.
int RunProgram(const std::string& arguments, const Folder& folder,
               const std::string& before = "")
{
    // The arguments go to the shell as they are, so callers put file names in quotes. The text in
    // before stands directly in front of the program and must end in a separator: "; " after a
    // command, a space after variable settings. The files out and errors land in the folder and
    // count among its entries.
    std::string command = before + "'" + QUILLET_BINARY + "' " + arguments + " > '" +
                          folder.path + "/out' 2> '" + folder.path + "/errors'";
    int result = std::system(command.c_str());
    // If the shell did not exit normally the result is -1, which matches no status a test expects.
    return WIFEXITED(result) ? WEXITSTATUS(result) : -1;
}

TEST(Program, FormatsToStandardOutput)
{
    Folder folder;
    std::string fileName = folder.Write("in.c", messy);
    EXPECT_EQ(RunProgram("--format '" + fileName + "'", folder), 0);
    EXPECT_EQ(Read(folder.path + "/out"), tidy);
    EXPECT_EQ(Read(folder.path + "/errors"), "");
}

TEST(Program, ReportsAFileThatCannotBeRead)
{
    Folder folder;
    std::string fileName = folder.path + "/missing.c";
    EXPECT_EQ(RunProgram("--format -i '" + fileName + "'", folder), 1);
    EXPECT_EQ(Read(folder.path + "/errors"),
              "quillet: " + fileName + ": No such file or directory\n");
}

TEST(Program, FileSizeLimitFailsTheSaveLikeAFullDisk)
{
    Folder folder;
    std::string big;
    // 2000 lines of 12 to 15 bytes make 28890 bytes. The limit of 8 blocks used below is at most
    // 8192 bytes, whether the shell counts blocks of 512 or 1024, so writing the result must fail
    // partway.
    for (int i = 0; i < 2000; ++i)
        big += "f() { x" + std::to_string(i) + "; }\n";
    std::string fileName = folder.Write("big.c", big);
    // By default the system ends a process that passes the limit with the signal SIGXFSZ. Status 1
    // and the message below require the program to outlive that and get the error from the write
    // itself.
    EXPECT_EQ(RunProgram("--format -i '" + fileName + "'", folder, "ulimit -f 8; "), 1);
    EXPECT_EQ(Read(folder.path + "/errors"),
              "quillet: " + fileName + ": File too large\n");
    // The failed save must leave the original whole, not cut off at the limit.
    EXPECT_EQ(Read(fileName), big);
    // Counts the entries to show that no half-written temporary file stays behind.
    size_t names = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path))
        ++names;
    EXPECT_EQ(names, 3u);  // the file, and the program's output and errors
}

TEST(Program, HelpVersionAndMistakesNeedNoWindow)
{
    Folder folder;
    // No display at all: none of these may reach for the window system.
    const std::string noDisplay = "unset DISPLAY WAYLAND_DISPLAY; QT_QPA_PLATFORM=xcb ";
    // The xcb platform cannot start without a display, so any attempt to open the window system
    // would make these runs fail.
    EXPECT_EQ(RunProgram("--help", folder, noDisplay), 0);
    EXPECT_EQ(Read(folder.path + "/out"), UsageText());
    EXPECT_EQ(RunProgram("--version", folder, noDisplay), 0);
    EXPECT_EQ(Read(folder.path + "/out"), std::string("quillet ") + QUILLET_VERSION + "\n");
    EXPECT_EQ(Read(folder.path + "/errors"), "");
    EXPECT_EQ(RunProgram("--frmat a.c b.c", folder, noDisplay), 2);
    EXPECT_NE(Read(folder.path + "/errors").find("unknown option --frmat"), std::string::npos);
}

TEST(Program, AWindowSystemThatCannotBeReachedIsNamedAndEndsWithoutAnAbort)
{
    Folder folder;
    // As a start right after a virtual X server went away: the display is named, but nobody
    // answers there.
    const std::string gone = "unset WAYLAND_DISPLAY; DISPLAY=:987 QT_QPA_PLATFORM=xcb "
                             "XDG_STATE_HOME='" + folder.path + "' XDG_RUNTIME_DIR='" +
                             folder.path + "' ";
    // With no arguments the program goes for a window. Status 1 means it ended by itself, as an
    // abort would give another status, and the message must name the cause in the program's own
    // words.
    EXPECT_EQ(RunProgram("", folder, gone), 1);
    EXPECT_NE(Read(folder.path + "/errors").find("quillet: cannot open a window: "),
              std::string::npos)
        << Read(folder.path + "/errors");
}

#endif

}  // namespace
}  // namespace quillet
