/*
 * Turns a fatal integrity failure into a C++ exception by swapping the handler, and that exception
 * back into its message.
 */
#include "support/integrity_trap.h"

namespace quillet::testing {

namespace {

void Throw(const std::string& message)
{
    throw IntegrityFailure(message);
}

}  // namespace

IntegrityTrap::IntegrityTrap() : previous(SetFatalHandler(Throw)) {}

IntegrityTrap::~IntegrityTrap()
{
    // Nested traps must end in reverse order, as each restores the handler it found.
    SetFatalHandler(previous);
}

std::string FatalMessageOf(const std::function<void()>& action)
{
    IntegrityTrap trap;
    try {
        action();
    } catch (const IntegrityFailure& failure) {
        return failure.what();
    }
    return {};
}

}  // namespace quillet::testing
