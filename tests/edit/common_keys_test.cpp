// Ordinary key sequences that once took code apart: Enter then Backspace on a body's first
// line, a block comment typed in full, a backslash typed inside a string, keys after a right
// click. Each is played through the real window, from a file opened as File > Open opens it,
// with nothing unfolded but what the keys themselves unfold.

#include "editing_fixture.h"

#include "platform/form_window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quillet {
namespace {

using testing::EditingView;

// One thing the user does. Rows and columns are those of the view as it is at that moment.
struct Act {
    enum Kind { Marker, Place, Keys, Press, RightClick } kind;
    int row = 0;
    int col = 0;
    const char* keys = "";  // '\n' Enter, '\b' Backspace, '\x7f' Delete, others typed
    Qt::Key key = Qt::Key_unknown;
};

Act MarkerOf(int row)
{
    return {Act::Marker, row};
}
Act At(int row, int col)
{
    return {Act::Place, row, col};
}
Act Type(const char* keys)
{
    return {Act::Keys, 0, 0, keys};
}
Act Press(Qt::Key key)
{
    return {Act::Press, 0, 0, "", key};
}
Act RightClickOn(int row)
{
    return {Act::RightClick, row};
}

struct KeysCase {
    const char* name;
    const char* file;  // nullptr: a new document
    std::vector<Act> acts;
    const char* saved;  // nullptr: what saving the unedited file writes
};

void PrintTo(const KeysCase& keysCase, std::ostream* out)
{
    *out << keysCase.name;
}

class CommonKeys : public EditingView, public ::testing::WithParamInterface<KeysCase> {
protected:
    void OpenFolded(const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
        ASSERT_FALSE(form.OpenFile(path));
        ExpectSound();
    }

    void Play(const Act& act)
    {
        QWidget* client = form.Window().client;
        const QPoint row(0, 33 + (act.row - 1) * 18 + 9);
        switch (act.kind) {
        case Act::Marker: {
            // The box stands two cells left of the block's text.
            const Node* node = form.rowTable[static_cast<size_t>(act.row)].node;
            const int column = TextColumn(*node) - 2 - form.scrollCol;
            QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier,
                              QPoint(2 + column * 8 + 4, row.y()));
            break;
        }
        case Act::Place:
            EditingView::Place(act.row, act.col, form.scrollCol, form.topRow);
            break;
        case Act::Keys:
            Keys(act.keys);
            break;
        case Act::Press:
            EditingView::Press(act.key);
            break;
        case Act::RightClick:
            QTest::mouseClick(client, Qt::RightButton, Qt::NoModifier, QPoint(100, row.y()));
            break;
        }
        ExpectSound();
    }
};

TEST_P(CommonKeys, LeaveTheCodeTheUserMeant)
{
    const KeysCase& c = GetParam();
    std::string untouched;
    if (c.file != nullptr) {
        OpenFolded(c.file);
        untouched = Saved();
    }
    for (const Act& act : c.acts) {
        Play(act);
        if (HasFailure())
            return;
    }
    const std::string saved = Saved();
    EXPECT_EQ(saved, c.saved != nullptr ? c.saved : untouched);

    // What was saved opens and saves to the same bytes.
    OpenFolded(saved);
    EXPECT_EQ(Saved(), saved);
}

const KeysCase keysCases[] = {
    // Enter at the end of an unfolded header makes an empty first block in its body;
    // Backspace there takes just that block away again.
    {"EnterThenBackspaceOnAFunctionHeader",
     "int g; int main(){ if (a){ b(); } return 0; }",
     {MarkerOf(2), Press(Qt::Key_End), Type("\n\b")},
     nullptr},
    {"EnterThenBackspaceOnANestedHeader",
     "int main()\n{\n    if (a)\n    {\n        b();\n    }\n    return 0;\n}\n",
     {MarkerOf(1), MarkerOf(2), Press(Qt::Key_End), Type("\n\b")},
     nullptr},
    {"EnterThenBackspaceOnTheOnlyBlockOfABody",
     "void f()\n{\n    x();\n}\n",
     {MarkerOf(1), Press(Qt::Key_End), Type("\n\b"), Press(Qt::Key_End), Type("\n\b")},
     nullptr},
    // A first block with text is still merged into its parent.
    {"BackspaceOnAFirstBlockWithTextStillMergesIt",
     "void f()\n{\n    x();\n    y();\n}\n",
     {MarkerOf(1), At(2, 6), Type("\b")},
     "void f()\nx();\ny();\n"},

    // The "*/" that closes a comment while it is typed goes when the user closes it.
    {"ABlockCommentTypedInFull", nullptr, {Type("/* hi */")}, "/* hi */\n"},
    {"ACommentTypedAroundCode",
     "a = 1;\nint f()\n{\n    b();\n}\n",
     {At(1, 0), Type("/*"), Press(Qt::Key_End), Type("*/")},
     "/*a = 1;*/\nint f()\n{\n    b();\n}\n"},
    {"AStrayCloseTypedByTheUserStays", nullptr, {Type("/* a */*/")}, "/* a */\n*/\n"},
    {"ACommentClosedOnALaterLine", nullptr, {Type("/* a\nb */")}, "/* a\nb */\n"},

    // The empty line that a final backslash continues into goes when the backslash does.
    {"ABackslashTypedInsideAString", nullptr,
     {Type("int main(){printf(\"a\\n\");")},
     "int main()\n{\n    printf(\"a\\n\");\n}\n"},
    {"ABackslashTakenBackFromADirective", nullptr, {Type("#define A \\\b")}, "#define A\n"},
    {"AContinuedDirectiveKeepsItsLine", nullptr, {Type("#define A \\")}, "#define A \\\n\n"},

    // After a right click the keys work at once.
    {"KeysAfterARightClick",
     "a = 1;\nb = 2;\n",
     {At(2, 0), RightClickOn(1), Press(Qt::Key_Up), Type("x")},
     "xa = 1;\nb = 2;\n"},
};

INSTANTIATE_TEST_SUITE_P(Mends, CommonKeys, ::testing::ValuesIn(keysCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Braces that conditional compilation keeps as text stay text whatever is edited around them,
// and braces typed under a conditional stay text where they could not shape the tree.
const KeysCase conditionalCases[] = {
    {"AKeptOpeningBraceStaysWhenItsLineIsEdited",
     "void f() {\n    x();\n#ifdef OLD\n    if (old_path) {\n        legacy();\n#endif\n}\n"
     "int g();\n",
     {MarkerOf(1), At(4, 6), Type("z")},
     "void f()\n{\n    x();\n    #ifdef OLD\n    zif (old_path) {\n    legacy();\n    #endif\n}\n"
     "int g();\n"},
    {"AKeptOpeningBraceStaysWhenItsBlockTakesAnEmptyOnesPlace",
     "void f() {\n    x();\n#ifdef OLD\n\n    if (old_path) {\n        legacy();\n#endif\n}\n",
     {MarkerOf(1), At(4, 6), Type("\x7fz")},
     "void f()\n{\n    x();\n    #ifdef OLD\n    zif (old_path) {\n    legacy();\n    #endif\n"
     "}\n"},
    {"AKeptOpeningBraceOfALaterBranchStaysWhenItsLineIsEdited",
     "#if A\nint f() {\n#else\nint g() {\n#endif\n    x();\n}\n",
     {MarkerOf(2), At(4, 6), Type("z")},
     "#if A\nint f()\n{\n    #else\n    zint g() {\n    #endif\n    x();\n}\n"},
    {"AKeptClosingBraceStaysWhenItsLineIsEdited",
     "void f() {\n    x();\n#ifdef A\n    }\n    y();\n#endif\n}\n",
     {MarkerOf(1), At(4, 6), Type("z")},
     "void f()\n{\n    x();\n    #ifdef A\n    z}\n    y();\n    #endif\n}\n"},
    {"AClosingBraceTypedUnderAConditionalBegunInItsBodyStays", nullptr,
     {Type("void f() {#ifdef A\n}\n#endif")},
     "void f()\n{\n    #ifdef A\n    }\n    #endif\n}\n"},
    {"AClosingBraceTypedAtTheEndOfABodyUnderAConditionalAroundItClosesTheBody", nullptr,
     {Type("#ifdef A\nvoid f() {x();\n}\n#endif")},
     "#ifdef A\nvoid f()\n{\n    x();\n}\n#endif\n"},
    {"AnOpeningBraceTypedInAnElseBranchStays", nullptr,
     {Type("#if A\nf();\n#else\ng() {\nx;\n#endif")},
     "#if A\nf();\n#else\ng() {\nx;\n#endif\n"},
};

INSTANTIATE_TEST_SUITE_P(Conditionals, CommonKeys, ::testing::ValuesIn(conditionalCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillet
