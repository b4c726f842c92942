#pragma once

#include "document/file_identity.h"

#include <string>

namespace quillet {

// Asks whether to take back the changes of `name` that a recovery copy written at `savedAt`
// (seconds since 1970) holds; true for Recover, the default, also when the box is closed.
bool AskRecoverChanges(const std::string& name, long long savedAt);

// The device and inode of the file at `path`, so that a file that another program put in
// the place of the document's (a rename, a checkout) is told from it; 0 when there is none.
unsigned long long FileInode(const std::string& path, unsigned long long& device);

}  // namespace quillet
