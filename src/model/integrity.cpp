#include "model/integrity.h"

#include <cstdio>
#include <cstdlib>

namespace quillet {

namespace {

void PrintAndAbort(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    std::abort();
}

// A global: a broken link is found deep inside list and tree operations, whose callers
// could do nothing with it; the one handler the program or a test installs decides.
FatalHandler fatalHandler = PrintAndAbort;

}  // namespace

FatalHandler SetFatalHandler(FatalHandler handler)
{
    FatalHandler previous = fatalHandler;
    fatalHandler = handler != nullptr ? handler : PrintAndAbort;
    return previous;
}

void Fatal(const std::string& message)
{
    fatalHandler(message);
    // A handler that returns must not let the broken operation go on.
    std::abort();
}

}  // namespace quillet
