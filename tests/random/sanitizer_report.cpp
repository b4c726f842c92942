#include "sanitizer_report.h"

#include <cstdio>

#if defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define QUILLET_HAS_SANITIZER_INTERFACE 1
#endif
#endif

namespace quillet::testing {

namespace {

// A fixed buffer: the callback runs inside a dying process and must not allocate.
char report[256];

[[maybe_unused]] void PrintReport()
{
    std::fprintf(stderr, "\n*** during %s\n", report);
}

}  // namespace

void ReportOnSanitizerDeath(const std::string& what)
{
    std::snprintf(report, sizeof report, "%s", what.c_str());
#if defined(QUILLET_HAS_SANITIZER_INTERFACE) && \
    (defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__))
    static const bool installed = [] {
        __sanitizer_set_death_callback(PrintReport);
        return true;
    }();
    (void)installed;
#endif
}

}  // namespace quillet::testing
