// Random typing into an analysed program, each keystroke followed by the re-analysis of the
// edited block, as the editing keys do it: after every step the tree must be sound, the
// cursor on an existing row whose number it knows, and every stored position on an existing
// row. The seed can be set with QUILLET_SEED; a failure prints it with the step.

#include "model/analyse.h"
#include "model/position_keeper.h"
#include "model/reanalyse.h"
#include "model/scanner.h"
#include "model/tree_check.h"
#include "model_helpers.h"
#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace quillet {
namespace {

// Starting text of each round, one line string per entry. It holds a comment over two lines, an
// initialiser in braces, and a semicolon and an opening brace inside a string literal, so edits
// also land where such characters are only text.
const char* const program[] = {
    "#include <stdio.h>",
    "/* a comment",
    "   over two lines */",
    "struct point {",
    "    int x, y;",
    "};",
    "static int table[] = { 1, 2, 3 };",
    "int main(int argc, char **argv)",
    "{",
    "    int i = 0; // counter",
    "    for (i = 0; i < argc; i++) {",
    "        if (argv[i][0] == '-')",
    "            continue;",
    "        else {",
    "            printf(\"%s;{\\n\", argv[i]);",
    "        }",
    "    }",
    "    do { i--; } while (i > 0);",
    "    switch (i) {",
    "    case 0:",
    "        break;",
    "    default:",
    "        return 1;",
    "    }",
    "    return 0;",
    "}",
};

// bottomPos is the one field not handed to Reanalyse in the ViewCursor: only the position keeper
// follows it through an edit.
struct Window {
    Node* curNode = nullptr;
    StringOfNode* curLine = nullptr;
    int cursorCol = 0;
    int scrollCol = 0;
    int cursorRow = 1;
    LinePos topPos;
    LinePos bottomPos;
    int topRow = 1;
};

// Turns the screen column back into an index in the line's text, the inverse of how the step sets
// cursorCol. With text starting at column 4, no scrolling and cursorCol 10 it gives 6; a negative
// result means left of the text.
int Place(const Window& window)
{
    return window.scrollCol + window.cursorCol - TextColumn(*window.curNode);
}

// Compares addresses, not text, so an equal line elsewhere does not pass. The line is not
// dereferenced, but the node must exist.
bool IsLineOf(const Node& node, const StringOfNode* line)
{
    for (StringOfNode* each : testing::LinesOf(node.strings)) {
        if (each == line)
            return true;
    }
    return false;
}

TEST(ReanalyseFuzz, RandomKeystrokesKeepTreeCursorAndPositionsSound)
{
    const char* seedText = std::getenv("QUILLET_SEED");
    // Base 0 accepts decimal, 0x and leading-zero octal; text that is no number gives 0. Without
    // the variable the seed is fixed, so plain runs repeat the same edits.
    const unsigned seed =
        seedText != nullptr ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 0)) : 4711;
    // One generator serves all rounds and is not reseeded, so replaying a failure in a late round
    // means running the rounds before it too.
    std::mt19937 random(seed);
    // Gives 0 to bound - 1, so bound must be at least 1. That is why an empty line is picked from
    // with size + 1.
    auto pick = [&random](int bound) {
        return std::uniform_int_distribution<int>(0, bound - 1)(random);
    };
    // The semicolon and both braces stand twice among the 18 characters, so each comes up in 2 of
    // 18 draws.
    const std::string typed = ";;{}{}/*\"'#\\()= ax";

    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        const auto ownedRoot = std::make_unique<Node>();
        Node& root = *ownedRoot;
        root.AddAfterSubNode();
        // A closed block hides its sub-blocks from the row count, so the root is opened before
        // rows are asked for.
        root.SetState(StateExpanded);
        StringsOfNode& lines = root.firstSub->strings;
        lines.first->text = program[0];
        for (size_t i = 1; i < std::size(program); ++i) {
            // AddAfterString works from the current line and makes the new one current, so
            // starting from the last keeps the program in order.
            lines.current = lines.last;
            lines.AddAfterString();
            lines.current->text = program[i];
        }
        Analyse(*root.firstSub, testing::LoadingAnalysis());
        ASSERT_EQ(CheckTree(root), "");

        Window window;
        PositionKeeper keeper;
        // Both positions are tracked while still null and assigned later, so the keeper has to
        // follow the variables themselves, not the values they hold now.
        keeper.Track(window.topPos);
        keeper.Track(window.bottomPos);
        window.topPos = RowAt(root, 1);

        for (int step = 0; step < 80; ++step) {
            // Counted anew in each step, since edits and closed blocks change it. The root's own
            // row is left out: the rows picked from are 1 to rows.
            int rows = CountRows(root) - 1;
            LinePos pos = RowAt(root, 1 + pick(rows));
            window.bottomPos = RowAt(root, rows);
            Node& node = *pos.node;
            LineText& text = pos.line->text;
            // Trimmed before the place is drawn, so the place lies between 0 and the trimmed
            // length.
            TrimRight(text);
            int place = pick(static_cast<int>(text.size()) + 1);
            std::string what;
            int levelFloor = 1;
            switch (pick(5)) {
            case 0:
            case 1:
            case 2: {
                char c = typed[static_cast<size_t>(pick(static_cast<int>(typed.size())))];
                text.insert(static_cast<size_t>(place), 1, c);
                ++place;
                // A block at level 3 gets floor 2, one at level 1 keeps 1.
                levelFloor = node.level > 1 ? node.level - 1 : node.level;
                what = std::string("typed ") + c;
                break;
            }
            case 3:
                // At the line's end nothing is erased, yet the block is still re-analysed.
                if (place < static_cast<int>(text.size()))
                    text.erase(static_cast<size_t>(place), 1);
                levelFloor = node.level;
                what = "deleted";
                break;
            default: {
                // The line split at the cursor, both parts trimmed.
                Text right = text.substr(static_cast<size_t>(place));
                text.resize(static_cast<size_t>(place));
                // The place is not adjusted: "x = 1" split at 2 leaves "x" with the cursor at 2,
                // one past its end.
                TrimRight(text);
                Trim(right);
                node.strings.current = pos.line;
                node.strings.AddAfterString();
                node.strings.current->text = right;
                levelFloor = node.level;
                what = "split";
                break;
            }
            }
            SCOPED_TRACE("step " + std::to_string(step) + ": " + what + " at " +
                         std::to_string(place) + " of \"" + text + "\"");
            window.curNode = pos.node;
            window.curLine = pos.line;
            window.cursorCol = TextColumn(node) + place - window.scrollCol;
            window.cursorRow = RowNumber(pos);

            // The view refers to the window's fields, so what Reanalyse changes is read back from
            // window below.
            ViewCursor view{window.curNode,   window.curLine, window.cursorCol,
                            window.scrollCol, window.cursorRow, window.topPos,
                            window.topRow};
            // The block may be cut or joined here, so pos, node and text are not used after this
            // call; the keeper settles the stored positions before they are checked.
            Reanalyse(view, node, levelFloor);
            keeper.Settle(root);

            ASSERT_EQ(CheckTree(root), "");
            ASSERT_TRUE(IsLineOf(*window.curNode, window.curLine));
            ASSERT_GT(RowNumber({window.curNode, window.curLine}), 0);
            ASSERT_EQ(window.cursorRow, RowNumber({window.curNode, window.curLine}));
            ASSERT_GE(Place(window), 0);
            for (LinePos kept : {window.topPos, window.bottomPos}) {
                ASSERT_FALSE(kept.IsNull());
                ASSERT_TRUE(IsLineOf(*kept.node, kept.line));
                ASSERT_GT(RowNumber(kept), 0);
            }
            ASSERT_EQ(RowNumber(window.topPos), 1);

            // Now and then every block is shown again, so that any line can take the cursor.
            if (pick(2) == 0)
                continue;
            std::vector<Node*> work{&root};
            while (!work.empty()) {
                Node* each = work.back();
                work.pop_back();
                // Only a block with sub-blocks has a body to open. The visiting order does not
                // matter, as each visit sets just that block's state.
                if (each->count > 0)
                    each->SetState(StateExpanded);
                for (int i = 1; i <= each->count; ++i)
                    work.push_back(testing::SubAt(*each, i));
            }
        }
    }
}

}  // namespace
}  // namespace quillet
