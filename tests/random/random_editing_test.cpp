// A fixed set of random sessions with the whole editor, as every test run plays them. The
// long run (tests/random/long_run) plays new seeds for hours. QUILLET_SEED plays one seed
// alone, QUILLET_STEPS changes the length of each session.

#include "random_editing.h"
#include "sanitizer_report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace quillet::testing {
namespace {

int Setting(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

// The fixed seeds in three sets, which CTest runs side by side.
class RandomEditingSeeds : public ::testing::TestWithParam<int> {};

TEST_P(RandomEditingSeeds, SessionsKeepTreeCursorAndViewSound)
{
    const int length = Setting("QUILLET_STEPS", 1500);
    const int only = Setting("QUILLET_SEED", 0);
    if (only != 0 && GetParam() != 0)
        GTEST_SKIP() << "seed " << only << " plays in the first set";
    const int first = only != 0 ? only : 1 + 20 * GetParam();
    const int last = only != 0 ? only : 20 + 20 * GetParam();
    for (int seed = first; seed <= last; ++seed) {
        const Session session = MakeSession(static_cast<unsigned>(seed), length);
        ReportOnSanitizerDeath("random editing session, seed " + std::to_string(seed));
        const Outcome outcome = Play(session);
        if (!outcome.failed)
            continue;
        Session shortest = session;
        if (outcome.step >= 0)
            shortest.steps.resize(static_cast<size_t>(outcome.step) + 1);
        ReportOnSanitizerDeath("shrinking the session of seed " + std::to_string(seed));
        shortest = Shrink(shortest, [&outcome](const Session& candidate) {
            const Outcome again = Play(candidate);
            return again.failed && again.kind == outcome.kind;
        });
        ADD_FAILURE() << "seed " << seed << " failed " << Describe(outcome)
                      << "\nshortest session that fails the same way ("
                      << Describe(Play(shortest)) << "):\n"
                      << Describe(shortest) << "replay the seed with QUILLET_SEED=" << seed;
        return;
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, RandomEditingSeeds, ::testing::Values(0, 1, 2));

// Seeds of the long run that once failed, at its length of session: a tab typed into a
// comment's later line stayed a tab there, and Backspace and a character after it left the
// cursor inside it.
TEST(RandomEditing, SeedsThatOnceFailedPlaySound)
{
    for (const unsigned seed : {70314u, 90039u}) {
        ReportOnSanitizerDeath("random editing session, seed " + std::to_string(seed));
        const Outcome outcome = Play(MakeSession(seed, 2000));
        EXPECT_FALSE(outcome.failed) << "seed " << seed << " failed " << Describe(outcome);
    }
}

TEST(RandomEditing, SessionsSurviveTheirTextForm)
{
    Session session = MakeSession(7, 300);
    session.start = Start::RandomText;
    session.text = "a\n\n\tb \r\n\x98\xFF}";
    Session parsed;
    ASSERT_TRUE(Parse(Serialize(session), parsed));
    EXPECT_EQ(Describe(parsed), Describe(session));
    EXPECT_EQ(Serialize(parsed), Serialize(session));
}

}  // namespace
}  // namespace quillet::testing
