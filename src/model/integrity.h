#pragma once

#include <string>

namespace quillet {

// The list and tree operations test the links they are about to change. A broken link is a
// fault elsewhere in the program; it is reported through this one function, which never
// returns: the installed handler either ends the process or throws (tests do).
using FatalHandler = void (*)(const std::string& message);

// Installs the handler and returns the previous one. The default handler prints the message
// on standard error and aborts.
FatalHandler SetFatalHandler(FatalHandler handler);

[[noreturn]] void Fatal(const std::string& message);

}  // namespace quillet
