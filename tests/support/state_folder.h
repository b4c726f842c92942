#pragma once

#include <string>

namespace quillet::testing {

// Points XDG_STATE_HOME at a new private temporary folder, removed when the program ends,
// so that no test writes the user's own state (the remembered folds). Returns the folder.
std::string UsePrivateStateFolder();

}  // namespace quillet::testing
