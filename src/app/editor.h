#pragma once

#include <string>

namespace quillet {

// Runs the editor until its window closes: an empty document, or `fileName` opened as the
// Open command opens it when it is not empty. Returns the program's exit code.
int RunEditor(int& argc, char** argv, const std::string& fileName);

// What the editor does on a failed integrity check: shows the message, then ends the
// process at once, without saving anything that might be damaged.
[[noreturn]] void ShowFatalAndAbort(const std::string& message);

}  // namespace quillet
