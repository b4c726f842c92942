#pragma once

#include <string>
#include <vector>

namespace quillet {

// Runs the editor until its window closes: an empty document, or `fileName` opened as the
// Open command opens it when it is not empty. A `notice` that is not empty (UTF-8) is shown
// in a message box once the window is on the screen. A `line` above 0 puts the cursor on
// that line of the file, as Go to Line does. Returns the program's exit code.
int RunEditor(int& argc, char** argv, const std::string& fileName,
              const std::string& notice = "", int line = 0);

// Starts a process of this program for each of `files` but the first, each with its file in
// a window of its own (at the line that `lines` gives it, if any), and returns the files
// whose process could not be started. To be called before the application starts threads:
// it forks.
std::vector<std::string> StartOtherWindows(const std::vector<std::string>& files,
                                           const std::vector<int>& lines = {});

// The name under which the desktop knows the program: its desktop entry, its icon and its
// AppStream metadata carry it.
const char* ApplicationId();

// What the editor does on a failed integrity check: shows the message, then ends the
// process at once, without saving anything that might be damaged.
[[noreturn]] void ShowFatalAndAbort(const std::string& message);

}  // namespace quillet
