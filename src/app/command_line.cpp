/*
 * Turns the program's arguments into a CommandLine and carries out the actions that need no
 * window. ParseCommandLine reads the arguments once from left to right, then checks options that
 * depend on each other, and only for the window does it split places such as "a.cpp:12".
 * RunCommandLine takes that result, prints help, version or the mistake, or hands the files to
 * FormatFiles. There each file is loaded, its new text compared with the loaded one, and only then
 * written. Failures go to the error stream and are remembered in the exit status, so one bad file
 * doesn't stop the others.
 */
#include "app/command_line.h"

#include "document/code_guard.h"
#include "document/quillet.h"
#include "model/scanner.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string_view>

// The build passes the project's version, so that it is written in one place only.
#ifndef QUILLET_VERSION
#error "QUILLET_VERSION must name the program's version"
#endif

namespace quillet {

namespace {

// What writing the document's source text would do to the text it was read from.
struct Outcome {
    bool sameBytes = true;  // the text is already in its layout
    bool sameCode = true;   // the text keeps its code
    int line = 0;           // where the code changes first
    std::string what;       // how, in a few words
};

// Writes the source text once, piece by piece, through both comparisons.
Outcome CompareWithLoaded(Quillet& document)
{
    Outcome outcome;
    // A view, not a copy: the loaded text must stay unchanged until both comparisons are done.
    const std::string_view loaded = document.loadedText;
    size_t at = 0;
    CodeComparison code(loaded);
    document.WriteSource([&](std::string_view piece) {
        // Compares the piece with the loaded text at the same offset, and one mismatch settles it
        // for good. With "ab" loaded and the pieces "a" and "bc", the second is compared with "b"
        // and fails. The check of `at` comes first because substr throws when it starts past the
        // end.
        outcome.sameBytes =
            outcome.sameBytes && at <= loaded.size() && loaded.substr(at, piece.size()) == piece;
        at += piece.size();
        return code.Add(piece);
    });
    // Catches new text that is only the beginning of the old: "ab" written for "abc" matches piece
    // by piece, but ends at 2 instead of 3.
    outcome.sameBytes = outcome.sameBytes && at == loaded.size();
    // Only Finish gives the verdict on the code, so it must come after the last piece. `line` and
    // `what` are filled in only when the code differs.
    if (!code.Finish()) {
        outcome.sameCode = false;
        outcome.sameBytes = false;
        outcome.line = code.Line();
        outcome.what = code.What();
    }
    return outcome;
}

// Loads the file as the Open command does. True when it could not be read.
bool Load(Quillet& document, const std::string& fileName)
{
    return document.LoadFromFile(fileName);
}

// Returns 0 when every file went well and otherwise 1; the status is never set back, so a later
// success can't hide an earlier failure.
int FormatFiles(const CommandLine& commandLine, std::ostream& out, std::ostream& errors)
{
    int status = 0;
    for (const std::string& fileName : commandLine.files) {
        // A fresh document for each file, so that no text or setting carries over from the one
        // before.
        Quillet document;
        document.layout = commandLine.layout;
        document.remembersLayout = false;
        // Said as other tools say it: the program, the file and the reason.
        document.showMessage = [&errors, &fileName](const std::string& message) {
            // Taken before anything is written to `errors`, since output may itself change errno.
            const int error = errno;
            const std::string_view cannotOpen = "Can't open file: ";
            const std::string_view cannotWrite = "Can't write file: ";
            if (message.starts_with(cannotOpen))
                errors << "quillet: " << fileName << ": "
                       << (error != 0 ? std::strerror(error) : "cannot be opened") << '\n';
            else if (message.starts_with(cannotWrite))
                errors << "quillet: " << message.substr(cannotWrite.size()) << '\n';
            else
                errors << "quillet: " << message << '\n';
        };
        // Library calls don't reset errno when they succeed, so without this a reason left by an
        // earlier file could be reported for this one. Zero then means that no reason is known.
        errno = 0;
        if (Load(document, fileName)) {
            status = 1;
            continue;
        }
        // Nothing is written for a file whose code the layout would change: the comparison
        // runs before any of its text goes out.
        const Outcome outcome = CompareWithLoaded(document);
        const bool inPlace = commandLine.action == CommandLine::Action::FormatInPlace;
        if (!outcome.sameCode) {
            errors << "quillet: " << fileName << ":" << outcome.line
                   << ": the layout would change the code here (" << outcome.what << "); "
                   << (inPlace ? "the file is left as it is" : "nothing is written for it")
                   << "\n";
            status = 1;
            continue;
        }
        if (!inPlace) {
            // The piece callback returns false once the stream has failed. The failure isn't
            // counted here: the stream stays in its failed state, and the check after the loop
            // sees it.
            document.WriteSource([&out](std::string_view piece) {
                out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
                return static_cast<bool>(out);
            });
            continue;
        }
        // A file already in its layout is left alone, so that its time stamp stays.
        if (outcome.sameBytes)
            continue;
        errno = 0;
        if (document.SaveToFile(fileName))
            status = 1;
    }
    // Flushed before the check, because an error such as a full disk may show only when buffered
    // text really goes out.
    out.flush();
    if (!out) {
        errors << "quillet: can't write to standard output\n";
        status = 1;
    }
    return status;
}

// A line number of one to nine digits, as "+LINE" and "FILE:LINE" give it; 0 for anything else.
int LineNumberOf(std::string_view text)
{
    // Nine digits at most keep the sum below within an int: 999999999 fits, while ten digits might
    // not. "0" also gives 0, so a caller can't tell it from text that is no number, and both mean
    // no line.
    if (text.empty() || text.size() > 9)
        return 0;
    int number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

// Splits "FILE:LINE" and "FILE:LINE:COLUMN", as compilers write places, into the file and the
// line; a file whose own name ends so is taken as it is.
void SplitPlace(std::string& file, int& line)
{
    // With an error code, exists() answers false when the lookup fails instead of throwing.
    std::error_code error;
    if (std::filesystem::exists(file, error))
        return;
    std::string name = file;
    // Two rounds, for a column and a line. "a.cpp:12:5" first loses ":5", and as "12" is still a
    // number at the end, the second round takes 12 as the line and leaves "a.cpp". For "a.cpp:12"
    // the first round is enough. `file` and `line` change only together, on success.
    for (int parts = 0; parts < 2; ++parts) {
        const size_t colon = name.rfind(':');
        // A colon at the very start would leave an empty file name, so ":12" stays a file.
        if (colon == std::string::npos || colon == 0)
            return;
        const int number = LineNumberOf(std::string_view(name).substr(colon + 1));
        if (number == 0)
            return;
        name.erase(colon);
        if (LineNumberOf(std::string_view(name).substr(name.rfind(':') + 1)) == 0 ||
            std::filesystem::exists(name, error)) {
            file = name;
            line = number;
            return;
        }
    }
}

}  // namespace

// Written by hand, apart from the parser: an option added to or changed in ParseCommandLine must
// be changed here too.
std::string UsageText()
{
    return "Usage: quillet [FILE... | FILE:LINE | +LINE FILE]\n"
           "       quillet --format [-i] [--indent=N|tab] [--braces=own-line|attach] [--] FILE...\n"
           "\n"
           "Quillet edits C and C++ source files as a tree of blocks.\n"
           "\n"
           "  quillet FILE...          open each FILE in an editor window of its own\n"
           "  quillet FILE:LINE        open FILE at line LINE, as \"String:\" numbers it\n"
           "  quillet +LINE FILE       the same\n"
           "  --format FILE...         write each FILE in Quillet's layout (braces on lines\n"
           "                           of their own, four blanks per level) to standard\n"
           "                           output, exactly as the editor would save it\n"
           "  --format -i FILE...      rewrite each FILE in that layout in place (-i and\n"
           "                           --in-place are one option); a file is replaced\n"
           "                           only once its new text is complete\n"
           "  --indent=N|tab           with --format: indent each level by N blanks (1 to\n"
           "                           16; 4 by default) or by a tab\n"
           "  --braces=own-line|attach with --format: put a body's \"{\" on a line of its\n"
           "                           own (the default) or at the end of the header line,\n"
           "                           with \"} else {\" and \"} while (x);\" on one line\n"
           "  --                       every argument after it is a file, even one that\n"
           "                           begins with \"-\"\n"
           "  -h, --help               show this help\n"
           "  --version                show the program's name and version\n"
           "\n"
           "A file whose code the layout would change (its tokens, as the compiler reads\n"
           "them) is not written: the line is reported on standard error.\n"
           "\n"
           "Exit status: 0 when all went well, 1 when a file could not be read or written\n"
           "or the layout would change its code (the other files are still done), 2 for\n"
           "wrong arguments.\n";
}

std::string VersionText()
{
    return std::string("quillet ") + QUILLET_VERSION + "\n";
}

std::string UnopenedFilesNotice(const std::vector<std::string>& unopened)
{
    if (unopened.empty())
        return "";
    // The count beyond the first name: a file manager may hand over hundreds of files.
    if (unopened.size() == 1)
        return "No window could be started for " + unopened[0] + ": it was not opened.";
    // Three names give "a.cpp and 2 other files", two give "a.cpp and 1 other file". The empty
    // list has returned above, so the subtraction can't wrap.
    return "No window could be started for " + unopened[0] + " and " +
           std::to_string(unopened.size() - 1) +
           (unopened.size() == 2 ? " other file" : " other files") + ": they were not opened.";
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine result;
    bool format = false;
    bool inPlace = false;
    bool layoutGiven = false;
    bool optionsEnded = false;
    int nextLine = 0;  // from "+LINE", for the file after it
    for (const std::string& argument : arguments) {
        // After "--" even "+12" is a file, and so is "+0" anywhere, because 0 is no line number.
        if (!optionsEnded && argument.size() > 1 && argument[0] == '+' &&
            LineNumberOf(std::string_view(argument).substr(1)) > 0) {
            nextLine = LineNumberOf(std::string_view(argument).substr(1));
        } else if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            // Both lists grow together, so that files[i] and lines[i] belong to each other; the
            // line is then used up and the next file starts with none.
            result.files.push_back(argument);
            result.lines.push_back(nextLine);
            nextLine = 0;
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            // Returns at once: what follows --help or --version is not looked at, not even a
            // mistake.
            result.action = CommandLine::Action::Help;
            return result;
        } else if (argument == "--version") {
            result.action = CommandLine::Action::Version;
            return result;
        } else if (argument == "--format") {
            format = true;
        } else if (argument == "-i" || argument == "--in-place") {
            inPlace = true;
        } else if (argument.starts_with("--indent=") || argument.starts_with("--braces=")) {
            // "--indent=" and "--braces=" are both nine characters long, and their third letter
            // tells them apart. An option starting with neither needs its own branch.
            const std::string_view value = std::string_view(argument).substr(9);
            const std::optional<Layout> layout = argument[2] == 'i'
                                                     ? WithIndent(result.layout, value)
                                                     : WithBraces(result.layout, value);
            if (!layout) {
                result.action = CommandLine::Action::Mistake;
                result.mistake = "unknown value in " + argument;
                return result;
            }
            // The next layout option builds on this one, so --indent and --braces can be combined
            // in either order.
            result.layout = *layout;
            layoutGiven = true;
        } else {
            result.action = CommandLine::Action::Mistake;
            result.mistake = "unknown option " + argument;
            return result;
        }
    }
    if (inPlace && !format) {
        result.action = CommandLine::Action::Mistake;
        result.mistake = "-i works only with --format";
    } else if (layoutGiven && !format) {
        result.action = CommandLine::Action::Mistake;
        result.mistake = "--indent and --braces work only with --format";
    } else if (format && result.files.empty()) {
        result.action = CommandLine::Action::Mistake;
        result.mistake = "--format needs at least one file";
    } else if (format) {
        result.action = inPlace ? CommandLine::Action::FormatInPlace : CommandLine::Action::Format;
    } else {
        for (size_t i = 0; i < result.files.size(); ++i) {
            if (result.lines[i] == 0)
                SplitPlace(result.files[i], result.lines[i]);
        }
    }
    return result;
}

int RunCommandLine(const CommandLine& commandLine, std::ostream& out, std::ostream& errors)
{
    switch (commandLine.action) {
    case CommandLine::Action::Help:
        out << UsageText();
        // Flushed first, so that text that could not be delivered gives exit status 1.
        out.flush();
        return out ? 0 : 1;
    case CommandLine::Action::Version:
        out << VersionText();
        out.flush();
        return out ? 0 : 1;
    case CommandLine::Action::Mistake:
        errors << "quillet: " << commandLine.mistake << "\n"
               << "Try 'quillet --help' for more information.\n";
        return 2;
    case CommandLine::Action::Format:
    case CommandLine::Action::FormatInPlace:
        return FormatFiles(commandLine, out, errors);
    case CommandLine::Action::OpenWindow:
        break;
    }
    // The window is the program's own business (main); here there is nothing to do.
    errors << "quillet: the editor window does not run from here\n";
    // Reached only for OpenWindow: a caller must handle that action itself before coming here.
    return 1;
}

}  // namespace quillet
