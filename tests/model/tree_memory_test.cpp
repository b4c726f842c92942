#include "model/line_text.h"
#include "model/node.h"
#include "model/tree_memory.h"
#include "support/integrity_trap.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace quillet {
namespace {

TEST(TreeMemory, LinksReachBlocksInThePoolAndNull)
{
    const auto pooled = std::make_unique<Node>();
    Ref<Node> toPooled = pooled.get();
    Ref<Node> toNothing = nullptr;
    EXPECT_EQ(toPooled.get(), pooled.get());
    EXPECT_EQ(toNothing.get(), nullptr);
    EXPECT_TRUE(tree_memory::InRange(pooled.get()));
}

// A block or line made on the stack, or inside another object, could not be linked: a link
// to it is a fault, not a number that reaches something else.
TEST(TreeMemory, ALinkOutsideThePoolIsAFault)
{
    alignas(Node) char outside[sizeof(Node)];
    auto* elsewhere = reinterpret_cast<Node*>(outside);
    EXPECT_FALSE(tree_memory::InRange(elsewhere));
    EXPECT_NE(testing::FatalMessageOf([elsewhere] { (void)Ref<Node>(elsewhere); }), "");
}

TEST(TreeMemory, ReleasedSlotsAreCountedAndUsedAgain)
{
    const std::size_t before = tree_memory::SlotsInUse();
    std::vector<StringOfNode*> lines;
    for (int i = 0; i < 1000; ++i)
        lines.push_back(new StringOfNode("x"));
    EXPECT_EQ(tree_memory::SlotsInUse(), before + 1000);
    for (StringOfNode* line : lines)
        delete line;
    EXPECT_EQ(tree_memory::SlotsInUse(), before);
    // Taking and giving back the same number again does not take new memory.
    const std::size_t handedOut = tree_memory::BytesHandedOut();
    for (int round = 0; round < 3; ++round) {
        for (StringOfNode*& line : lines)
            line = new StringOfNode("y");
        for (StringOfNode* line : lines)
            delete line;
    }
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(tree_memory::BytesHandedOut(), handedOut);
#else
    (void)handedOut;  // slots are used again late under the sanitizer, by design
#endif
    EXPECT_EQ(tree_memory::SlotsInUse(), before);
}

// A block kept while everything else goes: the range starts afresh above it, and what is
// made next is laid out from there, whatever holes the old blocks left.
TEST(TreeMemory, StartsAfreshAboveTheSlotsKept)
{
    auto* kept = new Node;
    std::vector<Node*> others;
    for (int i = 0; i < 100; ++i)
        others.push_back(new Node);
    for (Node* node : others)
        delete node;
    ASSERT_TRUE(tree_memory::StartAfreshKeeping(
        {{kept, sizeof(Node)}, {kept->strings.first.get(), sizeof(StringOfNode)}}));
    const std::size_t start = tree_memory::BytesHandedOut();
    auto* next = new Node;
    EXPECT_GT(tree_memory::Offset(next), tree_memory::Offset(kept));
    EXPECT_EQ(tree_memory::Offset(next), start);
    // With another block alive besides the kept ones, nothing starts afresh.
    EXPECT_FALSE(tree_memory::StartAfreshKeeping(
        {{kept, sizeof(Node)}, {kept->strings.first.get(), sizeof(StringOfNode)}}));
    delete next;
    delete kept;
}

#if defined(__SANITIZE_ADDRESS__)
TEST(TreeMemory, TheSanitizerSeesAReleasedSlotAsFreed)
{
    auto* line = new StringOfNode("gone");
    void* where = line;
    EXPECT_FALSE(__asan_address_is_poisoned(where));
    delete line;
    EXPECT_TRUE(__asan_address_is_poisoned(where));
}
#endif

// A line's text keeps its length in the word up to a limit and in its own storage beyond;
// sharing, slicing, growing and shrinking across the limit keep the characters.
TEST(LineTextLength, CharactersSurviveEveryLengthAroundTheWordsLimit)
{
    for (const std::size_t length : {16382u, 16383u, 16384u, 70000u}) {
        SCOPED_TRACE(length);
        std::string characters(length, 'a');
        characters.back() = 'z';
        LineText shared;
        shared.Share(characters);
        EXPECT_EQ(shared.size(), length);
        EXPECT_EQ(shared.view(), characters);
        // A text shorter than the limit shows the characters where they lie.
        EXPECT_EQ(shared.data() == characters.data(), length < 16383);

        LineText grown = shared;
        grown += "!";
        EXPECT_EQ(grown.size(), length + 1);
        EXPECT_EQ(grown.back(), '!');
        grown.erase(0, 2);
        EXPECT_EQ(grown.size(), length - 1);
        grown.resize(10);
        EXPECT_EQ(grown.view(), "aaaaaaaaaa");

        const LineText tail = shared.Slice(length - 3);
        EXPECT_EQ(tail.view(), "aaz");
        LineText moved = std::move(shared);
        EXPECT_EQ(moved.size(), length);
        EXPECT_TRUE(shared.empty());
        EXPECT_STREQ(shared.data(), "");
    }
}

TEST(LineTextLength, SwapKeepsEachTextsMarkAsALine)
{
    const auto ownedLine = std::make_unique<StringOfNode>("short");
    StringOfNode& line = *ownedLine;
    LineText other(std::string(20000, 'b'));
    line.text.Swap(other);
    EXPECT_TRUE(line.text.IsLine());
    EXPECT_FALSE(other.IsLine());
    EXPECT_EQ(line.text.size(), 20000u);
    EXPECT_EQ(other.view(), "short");
}


// The count of lines of conditional compilation follows every way a line's text changes,
// comes and goes: typing a brace takes a look at the text around it only while it is not 0.
TEST(ConditionalLines, FollowTheTextsOfLines)
{
    const std::size_t before = ConditionalLines();
    struct Step {
        const char* what;
        std::function<void(StringOfNode&, LineText&)> change;
        std::size_t more;  // than before, afterwards
    };
    auto line = std::make_unique<StringOfNode>("#include <a.h>");
    LineText spare("#endif");
    const Step steps[] = {
        {"an include is none", [](StringOfNode&, LineText&) {}, 0},
        {"assigned", [](StringOfNode& l, LineText&) { l.text = "  #  if A"; }, 1},
        {"appended to", [](StringOfNode& l, LineText&) { l.text += " && B"; }, 1},
        {"a letter before the #", [](StringOfNode& l, LineText&) { l.text.insert(2, "x"); }, 0},
        {"the letter erased", [](StringOfNode& l, LineText&) { l.text.erase(2, 1); }, 1},
        {"cut short", [](StringOfNode& l, LineText&) { l.text.resize(4); }, 0},
        {"a comment before the name",
         [](StringOfNode& l, LineText&) { l.text.Share("#/* c */else"); }, 1},
        {"one character changed", [](StringOfNode& l, LineText&) { l.text.SetAt(0, ';'); }, 0},
        {"swapped with a text of no line",
         [](StringOfNode& l, LineText& other) { l.text.Swap(other); }, 1},
        {"swapped back", [](StringOfNode& l, LineText& other) { l.text.Swap(other); }, 0},
        {"moved in from a text of no line",
         [](StringOfNode& l, LineText&) { l.text = LineText("#elif 1"); }, 1},
        {"moved out", [](StringOfNode& l, LineText&) { LineText gone(std::move(l.text)); }, 0},
        {"filled again", [](StringOfNode& l, LineText&) { l.text.assign("#ifdef X"); }, 1},
    };
    for (const Step& step : steps) {
        step.change(*line, spare);
        EXPECT_EQ(ConditionalLines(), before + step.more) << step.what;
    }
    // A new line counts when it is made, and stops counting when it goes.
    auto second = std::make_unique<StringOfNode>("#endif");
    EXPECT_EQ(ConditionalLines(), before + 2);
    line.reset();
    second.reset();
    EXPECT_EQ(ConditionalLines(), before);
    // Texts that belong to no line never count.
    LineText loose("#if 0");
    EXPECT_EQ(ConditionalLines(), before);
}

}  // namespace
}  // namespace quillet
