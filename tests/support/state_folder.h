#pragma once

#include <string>

namespace quillet::testing {

// Points XDG_STATE_HOME at a new private temporary folder, removed when the program ends,
// so that no test writes the user's own state (the remembered folds), and XDG_CONFIG_HOME at
// a folder in it, so that none writes the user's settings (the recent files). Returns the
// folder.
std::string UsePrivateStateFolder();

}  // namespace quillet::testing
