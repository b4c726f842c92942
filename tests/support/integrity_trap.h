#pragma once

#include "model/integrity.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace quillet::testing {

// Thrown by the test handler in place of ending the process.
struct IntegrityFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// While alive, integrity failures throw IntegrityFailure with the message.
class IntegrityTrap {
public:
    IntegrityTrap();
    ~IntegrityTrap();
    IntegrityTrap(const IntegrityTrap&) = delete;
    IntegrityTrap& operator=(const IntegrityTrap&) = delete;

private:
    FatalHandler previous;
};

// Runs `action` under a trap; returns the integrity message it raised, or "" when none.
std::string FatalMessageOf(const std::function<void()>& action);

}  // namespace quillet::testing
