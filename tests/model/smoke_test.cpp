/*
 * Builds a node tree from its indented text form, checks that the tree is consistent and dumps it
 * again, expecting the very text that went in, with its folds and escapes.
 */
#include "model/node.h"
#include "model/tree_check.h"
#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillet {

TEST(TreeText, BuildsAndDumpsTheSameText)
{
    const std::string text =
        "Plain closed \"int main()\"\n"
        "  If open bare \"if (x)\" \"  && y\"\n"
        "    Plain leaf \"b = 2;\"\n"
        "Plain leaf \"say \\\"hi\\\"\"\n";
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, text);
    EXPECT_EQ(CheckTree(root), "");
    EXPECT_EQ(testing::DumpTree(root), text);
}

}  // namespace quillet
