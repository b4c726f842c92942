#pragma once

#include <string>

namespace quillet::testing {

// When a sanitizer ends the process, it prints `what` first, so that the report says which
// session it came from. Each call replaces the text of the one before.
void ReportOnSanitizerDeath(const std::string& what);

}  // namespace quillet::testing
