#include "fuzz_checks.h"
#include "file_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quillet {
namespace {

// The fuzzers start from these files; a seed that fails here would make every fuzzing run
// report the same finding at once.
TEST(FuzzSeeds, LoadSoundlyAndSaveAtAFixedPoint)
{
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUILLET_FUZZ_SEEDS)) {
        if (!entry.is_regular_file())
            continue;
        ++seeds;
        const std::string bytes = testing::ReadBytes(entry.path().string());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(fuzz::LoadProblem(bytes), "");
        EXPECT_EQ(fuzz::RoundTripProblem(bytes), "");
    }
    EXPECT_GT(seeds, 0) << "no seeds in " << QUILLET_FUZZ_SEEDS;
}

}  // namespace
}  // namespace quillet
