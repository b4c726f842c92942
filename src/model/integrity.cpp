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
