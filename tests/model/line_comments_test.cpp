// Edit > Toggle comment line by line: where "// " goes and what comes away again.

#include "model/line_comments.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(LineComments, GoAfterTheIndentationAndComeAwayAgain)
{
    // Each row is read in both directions. Commenting "// note" gives "// // note", and
    // uncommenting that removes one mark, not both. A blank line gets no mark, so it does not
    // count as commented and comes back unchanged.
    const struct {
        const char* text;
        const char* commented;
        bool blank;
    } cases[] = {
        {"x = 1;", "// x = 1;", false},
        {"    x = 1;", "    // x = 1;", false},
        {"\t  f(a,", "\t  // f(a,", false},
        {"// note", "// // note", false},
        {"", "", true},
        {"   ", "   ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsBlankLine(c.text), c.blank);
        EXPECT_EQ(CommentedLine(c.text), c.commented);
        EXPECT_EQ(IsCommentedLine(c.commented), !c.blank);
        EXPECT_EQ(UncommentedLine(c.commented), c.text);
    }
}

TEST(LineComments, UncommentingTakesTheMarkAndOneBlank)
{
    // At most one blank goes with the mark: "//  x" keeps its second blank, and "/// doc" loses
    // two slashes and keeps "/ doc".
    const struct {
        const char* text;
        const char* uncommented;
    } cases[] = {
        {"//x", "x"},
        {"//  x", " x"},
        {"    // x", "    x"},
        {"/// doc", "/ doc"},
        {"x; // note", "x; // note"},
        {"/* c */", "/* c */"},
        {"//", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UncommentedLine(c.text), c.uncommented) << c.text;
    // The mark counts only where the line's text begins, so a comment after code is left alone.
    EXPECT_FALSE(IsCommentedLine("x; // note"));
    EXPECT_FALSE(IsCommentedLine("/ / x"));
}

}  // namespace
}  // namespace quillet
