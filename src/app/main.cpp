#include "app/command_line.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    quillet::CommandLine commandLine = quillet::ParseCommandLine(arguments);
    return quillet::RunCommandLine(commandLine, std::cout, std::cerr);
}
