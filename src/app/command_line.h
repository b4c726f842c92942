#pragma once

#include "document/layout_style.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace quillet {

// What the program was asked to do from its command line.
struct CommandLine {
    enum class Action {
        OpenWindow,     // edit the file (or a new document) in the window
        Format,         // write each file's canonical layout to standard output
        FormatInPlace,  // rewrite each file in its canonical layout
        Help,           // explain the options
        Version,        // tell the program's name and version
        Mistake,        // the arguments make no sense; `mistake` says why
    };
    Action action = Action::OpenWindow;
    std::vector<std::string> files;  // the file arguments, in order; a window for each
    std::vector<int> lines;  // for the window, the line to show in each file (0: none), from
                             // "FILE:LINE" ("FILE:LINE:COLUMN" too) or "+LINE FILE"
    std::string mistake;             // what is wrong with the arguments
    Layout layout;                   // --indent and --braces: how --format lays out blocks
};

// Reads the arguments that follow the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// Carries out every action but OpenWindow without any window. Returns the exit status: 0 when
// all went well, 1 when a file could not be read or written (the others are still done), 2
// for a mistake in the arguments.
int RunCommandLine(const CommandLine& commandLine, std::ostream& out, std::ostream& errors);

// The text of --help.
std::string UsageText();

// The text of --version: the program's name and version.
std::string VersionText();

// Each file given to the window beyond the first opens in a window of its own, in a process of
// its own. What the first window tells the user at its start about `unopened`, the files
// whose process could not be started; empty when there are none.
std::string UnopenedFilesNotice(const std::vector<std::string>& unopened);

}  // namespace quillet
