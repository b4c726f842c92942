#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// A helper program that runs beside the editor and talks through its standard input and
// output (a language server). Its output arrives from the event loop, between other events,
// as it comes; writing never waits for the program to read. What it writes to standard error
// is thrown away, so that a full pipe never stops it.
class ServerProcess {
public:
    ServerProcess();
    // Ends the program at once, if it still runs: a program that hangs is never waited for.
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts `program` with `arguments`. False when it could not be started; onFinished has
    // then been called, as it is later for a program that fails to start or ends.
    bool Start(const std::string& program, const std::vector<std::string>& arguments);
    bool Running() const;
    // Queues `bytes` for the program's standard input.
    void Write(const std::string& bytes);
    // Ends the program at once.
    void Kill();

    std::function<void(std::string_view bytes)> onOutput;  // what the program wrote
    std::function<void()> onFinished;  // it ended, or could not be started

private:
    struct Pipes;
    std::unique_ptr<Pipes> pipes;
};

// The full path of `name` found on the search path; empty when there is none.
std::string FindProgram(const std::string& name);

// This process's number, for a server that is to end itself when the editor dies.
int CurrentProcessId();

// Starts this program once more, with `arguments`, as a process of its own that outlives
// this one. False when it could not be started.
bool StartEditorProcess(const std::vector<std::string>& arguments);

}  // namespace quillet
