#include "app/command_line.h"
#ifndef QUILLET_NO_WINDOW
#include "app/editor.h"
#endif

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // A write beyond the file size limit then fails like a full disk, and the save says so,
    // instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    std::ios::sync_with_stdio(false);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    quillet::CommandLine commandLine = quillet::ParseCommandLine(arguments);
    if (commandLine.action == quillet::CommandLine::Action::OpenWindow) {
#ifdef QUILLET_NO_WINDOW
        std::cerr << "quillet: this build has no editor window; see quillet --help\n";
        return 1;
#else
        const std::string fileName = commandLine.files.empty() ? "" : commandLine.files[0];
        const int line = commandLine.lines.empty() ? 0 : commandLine.lines[0];
        const std::vector<std::string> unopened =
            quillet::StartOtherWindows(commandLine.files, commandLine.lines);
        return quillet::RunEditor(argc, argv, fileName, quillet::UnopenedFilesNotice(unopened),
                                  line);
#endif
    }
    return quillet::RunCommandLine(commandLine, std::cout, std::cerr);
}
