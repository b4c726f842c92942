// The syntax colours' remembered line states stay true while the text is edited.

#include "editing_fixture.h"

#include "model/syntax_colours.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

class SyntaxColoursWhileEditing : public testing::EditingView {
protected:
    // Every line's state as the window knows it is the one read anew from the start.
    void ExpectStatesRight()
    {
        Node& root = form.document.root;
        LexState state;
        int wrong = 0;
        for (LinePos pos = NextSourceLine({&root, root.strings.first}); !pos.IsNull();
             pos = NextSourceLine(pos)) {
            if (form.lexicalStates.At(root, pos) != state && wrong++ < 3)
                ADD_FAILURE() << "wrong state at the start of \"" << pos.line->text << "\"";
            state = StateAtNextSourceLine(pos, ColourSourceLine(pos, state, nullptr));
        }
    }

    // Presses the keys, then checks.
    void Edit(const std::string& keys)
    {
        SCOPED_TRACE(keys);
        Keys(keys);
        ExpectStatesRight();
    }
};

TEST_F(SyntaxColoursWhileEditing, EditsUndoAndRedoLeaveNoStaleStateBehind)
{
    std::string text;
    for (int i = 1; i <= 200; ++i)
        text += "x" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    text += "int f()\n{\n    /* a comment\n       of two lines */\n    return 0;\n}\n";
    Open(text);
    form.syntaxColours = 1;
    Place(100, 7, 0, 95);
    // Everything learnt before the edits.
    ExpectStatesRight();
    ASSERT_GT(form.lexicalStates.Remembered(), 2u);

    // A raw string opened in the middle runs to the end of the document, then closes again.
    Edit(" s = R\"(");
    Place(110, 8, 0, 105);
    Edit(")\";");
    Edit("\b\b");
    Place(100, 15, 0, 95);
    Edit("\b\b\b\b\b\b\b\b");
    // A line joined to the block above, and a new line.
    Place(120, 0, 0, 115);
    Edit("\b");
    Edit("// \\\n");
    form.Undo1Click();
    ExpectStatesRight();
    form.Undo1Click();
    ExpectStatesRight();
    form.Redo1Click();
    ExpectStatesRight();
}

}  // namespace
}  // namespace quillet
