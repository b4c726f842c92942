// Which bodies made by editing the writer closes with "};" and which with a bare "}".

#include "model_helpers.h"

#include "model/body_closing.h"
#include "model/node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillet {
namespace {

// The header is given without the brace that opens the body, as a block stores it.
struct HeaderCase {
    std::vector<std::string> header;  // the block's lines
    NodeKind kind;
    bool semicolon;
};

// Keywords alone do not decide: "struct point" takes a semicolon, but "struct point
// *make_point(int x, int y)" is a function and does not. Nor does every "=" make a value: those in
// default arguments, template parameters, operator names, literals and comments must not count,
// whereas one at the end of the header does.
TEST(BodyNeedsSemicolon, OnlyTypesAndValuesTakeOne)
{
    const HeaderCase cases[] = {
        // Types.
        {{"struct point"}, KindPlain, true},
        {{"typedef struct"}, KindPlain, true},
        {{"union"}, KindPlain, true},
        {{"enum class Colour : unsigned char"}, KindPlain, true},
        {{"template <typename T>", "class Box final : public Base<T>"}, KindPlain, true},
        {{"struct __attribute__((packed)) header"}, KindPlain, true},
        {{"class Widget : public Base<decltype(make())>"}, KindPlain, true},
        // Values.
        {{"static const char *names[3] ="}, KindPlain, true},
        {{"int table[]", "    ="}, KindPlain, true},
        {{"auto less = [](int a, int b)"}, KindPlain, true},
        {{"return"}, KindPlain, true},
        {{"std::vector<int> v"}, KindPlain, true},
        {{"int grid[2][2]"}, KindPlain, true},
        // Functions.
        {{"int main(void)"}, KindPlain, false},
        {{"struct point *make_point(int x, int y)"}, KindPlain, false},
        {{"template <class T = int>", "void h(T t)"}, KindPlain, false},
        {{"S::S()", "    : a(1), b(2)"}, KindPlain, false},
        {{"void f(int x = 1, const char *s = \"=\")"}, KindPlain, false},
        {{"bool operator==(const S &other) const"}, KindPlain, false},
        {{"S &operator=(const S &other)"}, KindPlain, false},
        {{"int f() // x = {"}, KindPlain, false},
        {{"/* a = b */ int g()"}, KindPlain, false},
        // Blocks, loops, branches and the like.
        {{""}, KindPlain, false},
        {{"namespace detail"}, KindPlain, false},
        {{"inline namespace v1"}, KindPlain, false},
        {{"extern \"C\""}, KindPlain, false},
        {{"try"}, KindPlain, false},
        {{"catch (const std::exception &e)"}, KindPlain, false},
        {{"case 1:"}, KindPlain, false},
        {{"for (i = 0; i < n; ++i)"}, KindFor, false},
        {{"while (x)"}, KindWhile, false},
        {{"do"}, KindDo, false},
        {{"if (a == b)"}, KindIf, false},
        {{"else"}, KindElse, false},
        {{"switch (x)"}, KindSwitch, false},
        {{"MACRO"}, KindPlain, false},
    };
    // Each case gets a new node, so no kind or closer carries over from the one before.
    for (const HeaderCase& c : cases) {
        const auto ownedBlock = std::make_unique<Node>();
        Node& block = *ownedBlock;
        testing::SetLines(block.strings, c.header);
        block.kind = c.kind;
        // A failure shows only the last header line, which for a template is the one below
        // "template <...>".
        EXPECT_EQ(BodyNeedsSemicolon(block), c.semicolon) << c.header.back();
    }
}

// A closer read from a file outranks the guess made from the header. Both directions are tried:
// "struct point" would take a semicolon but CloseBare prevents it, and "int main(void)" would be
// closed bare but CloseSemicolon overrules that.
TEST(BodyNeedsSemicolon, WhatAFileSaidComesFirst)
{
    const auto ownedBlock = std::make_unique<Node>();
    Node& block = *ownedBlock;
    testing::SetLines(block.strings, {"struct point"});
    // No closer has been set yet, so the header decides.
    EXPECT_FALSE(block.ClosesBare());
    block.closer = CloseBare;
    EXPECT_TRUE(block.ClosesBare());
    testing::SetLines(block.strings, {"int main(void)"});
    // CloseByKind hands the decision back to the header, which is now that of a function.
    block.closer = CloseByKind;
    EXPECT_TRUE(block.ClosesBare());
    block.closer = CloseSemicolon;
    EXPECT_FALSE(block.ClosesBare());
}

}  // namespace
}  // namespace quillet
