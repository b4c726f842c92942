#include "view/form1.h"
#include "view_fixture.h"

#include "model/tree_check.h"
#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace quillet {
namespace {

// A small C file as the analysis would shape it: a function with a for loop holding an
// if/else, comments, collapsed and expanded blocks over several levels.
const char* const sampleDocument =
    "Plain leaf \"#include <stdio.h>\"\n"
    "Plain leaf \"\"\n"
    "Plain leaf \"// Sums the even numbers below a limit.\"\n"
    "Plain open \"int SumEven(int limit)\"\n"
    "  Plain leaf \"int sum = 0;\"\n"
    "  For open \"for (int i = 0; i < limit; i++)\"\n"
    "    If open \"if (i % 2 == 0)\"\n"
    "      Plain leaf \"sum += i;\"\n"
    "    Else open \"else\"\n"
    "      Plain leaf \"/* odd numbers */\" \"continue;\"\n"
    "  Plain leaf \"return sum;\"\n"
    "Plain leaf \"\"\n"
    "Plain open \"int main(void)\" \"    /* second header line */\"\n"
    "  Plain leaf \"int n = 10;\"\n"
    "  While closed \"while (n > 0)\"\n"
    "    Plain leaf \"n--;\"\n"
    "  If open \"if (n == 0)\"\n"
    "    Plain leaf \"puts(message);\"\n"
    "  Switch closed \"switch (n)\"\n"
    "    Plain leaf \"case 0: break;\"\n"
    "  Do open \"do\"\n"
    "    Plain leaf \"n++;\"\n"
    "  Plain leaf \"while (n < 3);\"\n"
    "  Plain leaf \"return 0; // \xCA\xE8\xF0\xE8\xEB\xEB\xE8\xF6\xE0 \xB9 1\"\n"
    "Plain closed \"struct Point\"\n"
    "  Plain leaf \"int x, y;\"\n";

TEST(RenderSample, DrawsEveryRowOfASmallDocument)
{
    TForm1 form;
    testing::ShowTree(form, sampleDocument, 30, 60);
    form.DrawView();
    EXPECT_EQ(form.rowCount, 25);
    EXPECT_EQ(form.ScrollBar1.Max(), 25);
    EXPECT_EQ(form.bottomPos.line->text, "struct Point");
    form.FormPaint();

    // Set QUILLET_VIEW_PNG to a path (without ".png") to look at the result.
    if (const char* path = std::getenv("QUILLET_VIEW_PNG")) {
        const TRect client = Rect(0, 32, form.Width() - 8, form.Height() - 67);
        EXPECT_TRUE(SavePng(form.Canvas, client, std::string(path) + ".png"));
        EXPECT_TRUE(SavePng(form.Canvas, Rect(0, 32, 260, 32 + 18 * 12),
                            std::string(path) + "-zoom.png", 4));
    }
}

}  // namespace
}  // namespace quillet
