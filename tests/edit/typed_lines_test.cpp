// Code typed key by key means what the same text means when it is read: pasted, or loaded
// from a file. And what is saved after typing is what --format would write.

#include "editing_fixture.h"

#include "document/quillet.h"
#include "platform/clipboard.h"

#include <string>
#include <vector>

namespace quillet::testing {
namespace {

const char* const Start = "int main()\n{\n    int x = 1;\n}\n";

// What loading `text` and writing it at once gives: what --format writes.
std::string Formatted(const std::string& text)
{
    Quillet document;
    document.LoadFromBytes(text);
    return document.SourceText();
}

struct Typed {
    const char* name;
    std::vector<std::string> lines;  // typed one after another, Enter between them
    // What reading the lines means inside main's body, where that is not the lines
    // themselves: a "}" that closes main's body leaves main's own "}" closing nothing.
    const char* read = nullptr;
};

void PrintTo(const Typed& typed, std::ostream* out)
{
    *out << typed.name;
}

class TypedLine : public EditingView, public ::testing::WithParamInterface<Typed> {
protected:
    // The cursor on a new empty row after "int x = 1;", as End and Enter leave it.
    void NewRowAfterTheFirstStatement()
    {
        Open(Start);
        Place(2, 0);
        Press(Qt::Key_End);
        Press(Qt::Key_Return);
    }
};

TEST_P(TypedLine, BuildsTheBlocksThatPastingOrLoadingTheTextBuilds)
{
    const Typed& c = GetParam();
    std::string keys;
    std::string text;
    for (const std::string& line : c.lines) {
        keys += (keys.empty() ? "" : "\n") + line;
        text += line + "\n";
    }
    const std::string read =
        Formatted("int main()\n{\n    int x = 1;\n" + (c.read ? c.read : text) + "}\n");

    NewRowAfterTheFirstStatement();
    Keys(keys);
    const std::string typed = Saved();
    EXPECT_EQ(typed, read);
    EXPECT_EQ(Formatted(typed), typed);

    if (c.read != nullptr)
        return;  // the lines close more than they open: pasted, they stand on their own
    NewRowAfterTheFirstStatement();
    SetClipboardText(text);
    form.Paste1Click();
    ExpectSound();
    EXPECT_EQ(Saved(), typed);
}

const Typed Cases[] = {
    {"StatementAfterALoop", {"while (x > 9) { x--; } x = 5;"}},
    {"IfAndElse", {"if (x == 7) { x = 1; } else { x = 2; }"}},
    {"IfAndElseWithoutBraces", {"if (x == 3) x = 0; else x = 1;"}},
    {"DoWhile", {"do { x++; } while (x < 5);"}},
    {"For", {"for (int i = 0; i < 3; i++) { x += i; x *= 2; }"}},
    {"Switch", {"switch (x) { case 1: x = 2; break; default: x = 3; }"}},
    {"TryCatch", {"try { x = 1; } catch (...) { x = 2; }"}},
    {"LambdaInACall", {"auto g = call([](int a) { return a; });"}},
    {"LambdaInACallOverLines", {"auto g = call([](int a) {", "return a;", "});"}},
    {"LambdaOverLines", {"auto f = [](int a) {", "return a;", "};"}},
    {"NestedLambdas", {"auto h = [](int a) { return [a](int b) { return a + b; }; };"}},
    {"InitializerList", {"int a[] = {1, 2}; x = a[0];"}},
    {"StructAndVariable", {"struct { int a; } v; v.a = x;"}},
    {"LoopOverLines", {"while (x > 9) {", "x--;", "}", "x = 5;"}},
    {"DoWhileOverLines", {"do {", "x++;", "} while (x < 5);"}},
    {"BraceAfterAStatementClosesTheFunction", {"x--; }"}, "x--;\n"},
    {"StructClosedThenItsNameOnTheNextRow", {"typedef struct {", "int a;", "}", "pair_t;"}},
    {"BodyClosedThenASemicolonOnTheNextRow", {"auto f = [] {", "x--;", "}", ";"}},
};

INSTANTIATE_TEST_SUITE_P(Constructs, TypedLine, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A tab typed in a comment's later lines, in front of its text or inside it, saves as the
// blanks up to the next stop: kept a tab, the saved text would read back as other blanks.
TEST_F(EditingView, TabsTypedInACommentSaveAsTheBlanksThatReadingGives)
{
    Open(Start);
    Place(2, 0);
    Press(Qt::Key_End);
    Press(Qt::Key_Return);
    Keys("/* one\n\t* two\tthree\n*/");
    const std::string saved = Saved();
    EXPECT_EQ(saved, "int main()\n{\n    int x = 1;\n    /* one\n            * two   three\n    */\n}\n");
    EXPECT_EQ(Formatted(saved), saved);
}

}  // namespace
}  // namespace quillet::testing

namespace quillet::testing {
namespace {

// After a "}" that closed a body the cursor stands one cell past the body's last row, where
// the brace would be: what is typed next goes after the body's block, blanks add nothing,
// Enter starts the row after the block, and Backspace takes the brace back (the cursor steps
// back into the body). After a "{" that ended its line the cursor already stands on the line
// after it: Enter starts no second one.
struct AroundBrace {
    const char* name;
    const char* keys;  // typed after End and Enter on "int x = 1;"
    const char* saved;
    Caret cursor;
};

void PrintTo(const AroundBrace& c, std::ostream* out)
{
    *out << c.name;
}

class KeysAroundBraces : public EditingView, public ::testing::WithParamInterface<AroundBrace> {};

TEST_P(KeysAroundBraces, GoOnFromWhereTheBraceLeftTheCursor)
{
    const AroundBrace& c = GetParam();
    Open(Start);
    Place(2, 0);
    Press(Qt::Key_End);
    Press(Qt::Key_Return);
    Keys(c.keys);
    EXPECT_EQ(Saved(), c.saved);
    EXPECT_EQ(Cursor(), c.cursor);
}

const AroundBrace AroundBraceCases[] = {
    {"ClosingBraceLeavesTheCursorPastTheBody", "while (x) {x--; }",
     "int main()\n{\n    int x = 1;\n    while (x)\n    {\n        x--;\n    }\n}\n", {4, 13}},
    {"BlanksAfterTheBraceAddNothing", "while (x) {x--; }  ",
     "int main()\n{\n    int x = 1;\n    while (x)\n    {\n        x--;\n    }\n}\n", {4, 13}},
    {"CodeAfterTheBraceGoesAfterTheBlock", "while (x) {x--; } y",
     "int main()\n{\n    int x = 1;\n    while (x)\n    {\n        x--;\n    }\n    y\n}\n",
     {5, 7}},
    {"EnterAfterTheBraceStartsTheRowAfterTheBlock", "while (x) {x--; }\n",
     "int main()\n{\n    int x = 1;\n    while (x)\n    {\n        x--;\n    }\n    \n}\n",
     {5, 6}},
    {"BackspaceAfterTheBraceStepsBackIntoTheBody", "while (x) {x--; }\b y;",
     "int main()\n{\n    int x = 1;\n    while (x)\n    {\n        x--;\n        y;\n    }\n}\n",
     {5, 10}},
    {"SemicolonAfterTheBraceIsTheBodys", "auto f = [] {x--; };",
     "int main()\n{\n    int x = 1;\n    auto f = []\n    {\n        x--;\n    };\n}\n", {4, 13}},
    {"EnterAfterAnOpeningBraceStartsNoSecondLine", "while (x) {\nx--;",
     "int main()\n{\n    int x = 1;\n    while (x)\n    {\n        x--;\n    }\n}\n", {4, 12}},
};

INSTANTIATE_TEST_SUITE_P(Braces, KeysAroundBraces, ::testing::ValuesIn(AroundBraceCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillet::testing
