#include "random_editing.h"

#include "document/quillet.h"
#include "model/encoding.h"
#include "model/rows.h"
#include "model/source_line.h"
#include "model/tree_check.h"
#include "platform/clipboard.h"
#include "platform/keys.h"
#include "support/integrity_trap.h"
#include "support/scripted_dialogs.h"
#include "view/form1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace quillet::testing {

namespace {

// A small program of the kind the editor is for: a directive, comments, a struct, a
// function with nested bodies, a switch, a do-while and string and character literals that
// hold braces and semicolons.
const char* const SmallFile =
    "#include <stdio.h>\n"
    "/* Counts the arguments\n"
    "   that start with a dash. */\n"
    "struct options {\n"
    "    int verbose;\n"
    "};\n"
    "\n"
    "int main(int argc, char** argv)\n"
    "{\n"
    "    int total = 0; // dashes seen\n"
    "    for (int i = 1; i < argc; i++) {\n"
    "        if (argv[i][0] == '-')\n"
    "            total++;\n"
    "        else {\n"
    "            printf(\"%s;{\\n\", argv[i]);\n"
    "        }\n"
    "    }\n"
    "    switch (total) {\n"
    "    case 0:\n"
    "        break;\n"
    "    default:\n"
    "        do { total--; } while (total > 0);\n"
    "    }\n"
    "    return total;\n"
    "}\n";

class Random {
public:
    explicit Random(unsigned seed) : engine(seed) {}

    // 0 to bound - 1.
    int Below(int bound)
    {
        return bound <= 1 ? 0 : std::uniform_int_distribution<int>(0, bound - 1)(engine);
    }
    // from to to, both included.
    int Between(int from, int to) { return from + Below(to - from + 1); }
    bool Chance(int percent) { return Below(100) < percent; }
    // Small values far more often than large ones: the smaller of two draws.
    int Small(int bound) { return std::min(Below(bound), Below(bound)); }
    template <typename T, size_t N>
    const T& Of(const T (&items)[N])
    {
        return items[static_cast<size_t>(Below(static_cast<int>(N)))];
    }

private:
    std::mt19937 engine;
};

// Pieces of C-like source text, whole and broken.
const char* const statements[] = {
    "x = 1;", "a[i] = b + c;", "int n = 0, m;", "return;", "return x;", "break;",
    "continue;", "f(a, b);", "printf(\"%d;\\n\", x);", "s = \"{\";", "c = '}';",
    "c = '\\'';", "goto end;", "end:", "case 2:", "default:", "i++; j--;",
    "struct point { int x, y; };", "int t[] = { 1, 2 };", "x = 1; // trailing note",
    "y = (a ? b : c);", "\"unterminated", "'x", "s = \"a\\\"b\";", "a = b /* inline */ + c;",
};
const char* const headers[] = {
    "if (x)", "else", "else if (y)", "for (i = 0; i < n; i++)", "while (x > 0)", "do",
    "switch (k)", "int main(void)", "static void f(int a)", "struct s", "class C : public B",
    "enum e", "for (;;)", "if (a &&", "    b)",
};
const char* const loose[] = {
    "/* comment */", "/* open comment", "   continued", "*/", "// line comment",
    "#include <stdio.h>", "#define A 1", "#if 0", "#endif", "#define M(a) \\", "    (a)",
    "", "", "}", "{", "};", "} while (x);", "} else {", ";", "label: x = 2;",
    // Conditional compilation, whose branches may open and close bodies apart.
    "#ifdef A", "#ifndef B", "#if C > 1", "#elif D", "#else", "#endif", "int f() {",
    "} catch (...) {",
};

std::string Indent(Random& random)
{
    switch (random.Below(6)) {
    case 0:
        return "";
    case 1:
        return "\t";
    default:
        return std::string(static_cast<size_t>(random.Below(9)), ' ');
    }
}

void AddBody(Random& random, std::string& text, int depth, int& lines)
{
    const int count = random.Between(0, 6);
    for (int i = 0; i < count && lines < 80; ++i, ++lines) {
        std::string line = Indent(random);
        const int choice = random.Below(10);
        if (choice < 3 && depth < 5) {
            line += random.Of(headers);
            const bool sameLine = random.Chance(40);
            text += line + (sameLine ? " {" : "") + "\n";
            if (!sameLine)
                text += Indent(random) + "{\n";
            AddBody(random, text, depth + 1, lines);
            // Now and then a body is left open.
            if (random.Chance(92))
                text += Indent(random) + (random.Chance(85) ? "}" : "};") + "\n";
            continue;
        }
        if (choice < 7) {
            line += random.Of(statements);
            if (random.Chance(20))
                line += std::string(" ") + random.Of(statements);
        } else {
            line += random.Of(loose);
        }
        if (random.Chance(10))
            line += "   ";
        text += line + "\n";
    }
}

// Bodies nested deeper than the window is wide, so that the margin alone fills it.
std::string DeepText(Random& random)
{
    std::string text;
    const int depth = random.Between(10, 30);
    for (int level = 0; level < depth; ++level) {
        text += std::string(random.Of(headers)) + " {\n";
        if (random.Chance(50))
            text += std::string(random.Of(statements)) + "\n";
    }
    for (int level = random.Below(depth + 1); level > 0; --level)
        text += random.Chance(30) ? std::string(random.Of(statements)) + " }\n" : "}\n";
    return text;
}

// Lines with characters beyond ASCII, in UTF-8: two-, three- and four-byte characters, wide
// ones and combining marks, in comments and literals, where code has them.
const char* const utf8Lines[] = {
    "// (c) J\xC3\xBCrgen M\xC3\xBCller \xC2\xA9 2024 \xE2\x80\x94 5 \xC2\xB5s at 20 \xC2\xB0""C",
    "s = \"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xCE\xB1\xCE\xB2\";",
    "/* \xE4\xB8\xAD\xE6\x96\x87\xE6\xB3\xA8\xE9\x87\x8A */",
    "x = 1; // e\xCC\x81" "e\xCC\x81" " a\xCC\x8A",
    "c = '\xE2\x82\xAC'; // \xF0\x9D\x84\x9E \xF0\x9F\x98\x80",
    "t = \"\xEF\xBC\xA1\xEF\xBC\xA2\"; { \xE4\xB8\x80; }",
};

// Lines in Windows-1251 (Cyrillic letters, a dash, the numero sign), which are no UTF-8.
const char* const cp1251Lines[] = {
    "// \xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0 \x97 \xB9" "1",
    "s = \"\xD1\xF2\xF0\xEE\xEA\xE0\";",
    "/* \xE7\xE0\xEC\xE5\xF2\xEA\xE0 */ x = 2;",
};

std::string RandomText(Random& random)
{
    if (random.Chance(10))
        return DeepText(random);
    std::string text;
    int lines = 0;
    const int parts = random.Between(0, 5);
    // Most files are ASCII, some UTF-8 beyond it, some Windows-1251.
    const int variety = random.Below(10);
    for (int i = 0; i < parts; ++i) {
        AddBody(random, text, 0, lines);
        if (variety >= 6 && variety < 9)
            text += std::string(random.Of(utf8Lines)) + "\n";
        else if (variety == 9)
            text += std::string(random.Of(cp1251Lines)) + "\n";
    }
    // Half of the files end without a line end.
    if (!text.empty() && random.Chance(50))
        text.pop_back();
    return text;
}

// Text that other programs put on the clipboard: whole functions, broken pieces, CR LF and
// tabs, characters that Windows-1251 cannot hold, nothing.
const char* const pieces[] = {
    "int f(void)\n{\n    return 1;\n}\n",
    "x = 1; y = 2;",
    "if (a) {\r\n\tb();\r\n} else {\r\n\tc();\r\n}\r\n",
    "}\n}\n{",
    "/* open comment\n",
    "s = \"\xE2\x80\x94\";\n",
    "c = '\xE4\xB8\xAD'; // \xC2\xB5s \xF0\x9F\x98\x80\n",
    "#define X \\\n",
    "",
    "\n\n\n",
};
// Texts looked for with Find, typed as UTF-8: some beyond ASCII, in either case, of which a
// Windows-1251 document holds a few.
const char* const searched[] = {
    "x", "if", ";", "a", "total", "}", "int", "/*", "1", "e",
    "\u00FC", "\u041F\u0420\u0418\u0412\u0415\u0422", "\u4E2D", "\u00C9", "\u00B5s",
    "\u2014", "\u00E9 ",
};

// Words typed in one go, so that real statements and bodies appear.
const char* const words[] = {
    "if (x) ", "else ", "for (;;) ", "while (a) ", "do ", "switch (c) ", "case 1:",
    "return 0;", "int x = 1;", "/*", "*/", "//", "#include <a.h>", "\"a;b\"", "'{'",
    "x++;", "f();", "{ y = 2; }", "} else {", "struct s {", "};", "#ifdef A", "#else",
    "#endif", "#if 0",
};

void AddTyping(Random& random, std::vector<Step>& steps)
{
    const int choice = random.Below(100);
    if (choice < 12) {
        for (const char* c = random.Of(words); *c != '\0'; ++c)
            steps.push_back({Action::Type, static_cast<unsigned char>(*c), 0});
        return;
    }
    int byte = 0;
    if (choice < 55) {
        static const char favourite[] = ";;{{}}\"'/*#";
        byte = favourite[random.Below(sizeof favourite - 1)];
    } else if (choice < 64) {
        byte = ' ';
    } else if (choice < 65) {
        byte = '\t';
    } else if (choice < 85) {
        static const char plain[] = "abcdefghijklmnopqrstuvwxyz0123456789_";
        byte = plain[random.Below(sizeof plain - 1)];
    } else if (choice < 95) {
        static const char other[] = "()[]<>=+-,.:\\!&|?%^~@$`";
        byte = other[random.Below(sizeof other - 1)];
    } else if (choice < 97) {
        // The upper half of Windows-1251; 0x98 has no character and cannot be typed.
        do
            byte = random.Between(0x80, 0xFF);
        while (byte == 0x98);
    } else {
        // Characters of two, three and four bytes in UTF-8, wide ones and a combining mark;
        // a Windows-1251 document holds few of them.
        static const char32_t characters[] = {
            0xE9, 0xB5, 0xB0, 0xA9, 0x3B1, 0x416, 0x2014, 0x20AC, 0x2116, 0x4E2D,
            0x6587, 0xFF21, 0x301, 0x1D11E, 0x1F600, 0xAC00,
        };
        steps.push_back({Action::TypeCharacter, static_cast<int>(random.Of(characters)),
                         random.Chance(20) ? 1 : 0});
        return;
    }
    steps.push_back({Action::Type, byte, random.Chance(10) ? 1 : 0});
}

void AddStep(Random& random, std::vector<Step>& steps)
{
    int choice = random.Below(1000);
    auto take = [&choice](int share) {
        choice -= share;
        return choice < 0;
    };
    auto key = [&steps](int code) { steps.push_back({Action::Key, code, 0}); };
    // A view row, mostly one on screen, now and then below the last.
    auto row = [&random] { return 1 + (random.Chance(90) ? random.Small(30) : random.Below(62)); };
    auto column = [&random] { return random.Chance(90) ? random.Small(40) : random.Below(200); };
    if (take(420))
        AddTyping(random, steps);
    else if (take(90))
        key(VK_RETURN);
    else if (take(70))
        key(VK_DELETE);
    else if (take(80))
        key(VK_BACK);
    else if (take(90))
        key(random.Chance(50) ? VK_UP : VK_DOWN);
    else if (take(80))
        key(random.Chance(50) ? VK_LEFT : VK_RIGHT);
    else if (take(30))
        key(random.Chance(50) ? VK_HOME : VK_END);
    else if (take(20))
        key(random.Chance(50) ? VK_PRIOR : VK_NEXT);
    else if (take(10))
        key(VK_INSERT);
    else if (take(5))
        key(random.Chance(50) ? VK_ESCAPE : VK_F1);
    else if (take(45))
        steps.push_back({Action::Click, row(), column()});
    else if (take(30))
        steps.push_back({Action::MarkerClick, row(), column()});
    else if (take(3))
        steps.push_back({Action::RightPress, row(), column()});
    else if (take(4))
        steps.push_back({Action::LeftPress, row(), column()});
    else if (take(6))
        steps.push_back({Action::LeftRelease, 0, 0});
    else if (take(25))
        steps.push_back({random.Chance(50) ? Action::WheelDown : Action::WheelUp, 0, 0});
    else if (take(8))
        steps.push_back({Action::Resize, 200 + random.Small(1500), 150 + random.Small(1150)});
    else if (take(40))
        steps.push_back({Action::ShiftKey, random.Chance(50) ? VK_UP : VK_DOWN, 0});
    else if (take(5))
        steps.push_back({Action::ShiftClick, row(), column()});
    else if (take(6))
        steps.push_back({Action::Cut, 0, 0});
    else if (take(8))
        steps.push_back({Action::Copy, 0, 0});
    else if (take(10))
        steps.push_back({Action::Paste, 0, 0});
    else if (take(6))
        steps.push_back({Action::DeleteBlocks, 0, 0});
    else if (take(4))
        steps.push_back({Action::Clipboard, random.Below(static_cast<int>(std::size(pieces))), 0});
    else if (take(45)) {
        // Undo, now and then several times in a row, and Redo after it.
        const int count = random.Chance(70) ? 1 : random.Between(2, 12);
        for (int i = 0; i < count; ++i)
            steps.push_back({Action::Undo, 0, 0});
    } else if (take(25))
        steps.push_back({Action::Redo, 0, 0});
    else if (take(8))
        steps.push_back({Action::VerticalBar, random.Between(0, 1000), 0});
    else if (take(8))
        steps.push_back({Action::HorizontalBar, random.Chance(80) ? random.Small(40)
                                                                  : random.Between(0, 1024),
                         0});
    else if (take(12))
        steps.push_back({Action::Find, random.Below(static_cast<int>(std::size(searched))),
                         random.Below(8)});
    else if (take(8))
        steps.push_back({Action::GoToLine, random.Below(120) - 5, 0});
    else if (take(15))
        steps.push_back({Action::Fold, random.Below(5), 0});
    else
        steps.push_back({Action::Tick, 0, 0});
}

// Opens every block, so that every line is a row the cursor can reach.
void ExpandAll(Node& root)
{
    std::vector<Node*> work{&root};
    while (!work.empty()) {
        Node* node = work.back();
        work.pop_back();
        if (node->count == 0)
            continue;
        node->SetState(StateExpanded);
        for (Node* sub = node->firstSub;; sub = sub->next) {
            work.push_back(sub);
            if (sub->next == sub)
                break;
        }
    }
}

// Window coordinates of the middle of view row `row`, view column `column`.
int X(int column)
{
    return 2 + column * 8 + 4;
}
int Y(int row)
{
    return 33 + (row - 1) * 18 + 9;
}

void Apply(TForm1& form, const Step& step)
{
    bool handled = false;
    switch (step.action) {
    case Action::Type: {
        // The window system sends the key first and then the character it types.
        std::uint16_t code = VK_UNKNOWN;
        if ((step.a >= 'a' && step.a <= 'z') || (step.a >= '0' && step.a <= '9'))
            code = static_cast<std::uint16_t>(std::toupper(step.a));
        else if (step.a == ' ')
            code = VK_SPACE;
        else if (step.a == '\t')
            code = VK_TAB;
        if (step.b == 0)
            form.FormKeyDown(code, 0);
        char typed = static_cast<char>(step.a);
        form.FormKeyPress(typed);
        break;
    }
    case Action::TypeCharacter: {
        std::uint16_t code = VK_UNKNOWN;
        if (step.b == 0)
            form.FormKeyDown(code, 0);
        form.FormKeyPressUnicode(static_cast<char32_t>(step.a));
        break;
    }
    case Action::Key: {
        std::uint16_t code = static_cast<std::uint16_t>(step.a);
        form.FormKeyDown(code, 0);
        break;
    }
    case Action::Click:
        form.FormMouseDown(TMouseButton::mbLeft, ssLeft, X(step.b), Y(step.a));
        form.FormMouseUp(TMouseButton::mbLeft, 0, X(step.b), Y(step.a));
        break;
    case Action::MarkerClick: {
        // The box stands two cells left of the text of the block's first line.
        int column = step.b;
        if (step.a >= 1 && step.a <= form.rowCount) {
            const Node* node = form.rowTable[static_cast<size_t>(step.a)].node;
            column = TextColumn(*node) - 2 - form.scrollCol;
        }
        const int x = std::max(0, X(column));
        form.FormMouseDown(TMouseButton::mbLeft, ssLeft, x, Y(step.a));
        form.FormMouseUp(TMouseButton::mbLeft, 0, x, Y(step.a));
        break;
    }
    case Action::RightPress:
        form.FormMouseDown(TMouseButton::mbRight, ssRight, X(step.b), Y(step.a));
        form.FormMouseUp(TMouseButton::mbRight, 0, X(step.b), Y(step.a));
        break;
    case Action::LeftPress:
        form.FormMouseDown(TMouseButton::mbLeft, ssLeft, X(step.b), Y(step.a));
        break;
    case Action::LeftRelease:
        form.FormMouseUp(TMouseButton::mbLeft, 0, 100, 100);
        break;
    case Action::WheelDown:
        form.FormMouseWheelDown(0, TPoint{100, 100}, handled);
        break;
    case Action::WheelUp:
        form.FormMouseWheelUp(0, TPoint{100, 100}, handled);
        break;
    case Action::Resize:
        form.SetBounds(form.Left(), form.Top(), step.a, step.b);
        break;
    case Action::VerticalBar: {
        const int min = form.ScrollBar1.Min();
        const long long range = form.ScrollBar1.Max() - min;
        int position = min + static_cast<int>(step.a * range / 1000);
        form.ScrollBar1Scroll(TScrollCode::scPosition, position);
        form.ScrollBar1.SetPosition(position);
        break;
    }
    case Action::HorizontalBar: {
        int position = step.a;
        form.ScrollBar2Scroll(TScrollCode::scPosition, position);
        form.ScrollBar2.SetPosition(position);
        break;
    }
    case Action::Tick:
        form.Timer1Timer();
        break;
    case Action::Undo:
        form.Undo1Click();
        break;
    case Action::Redo:
        form.Redo1Click();
        break;
    case Action::ShiftKey: {
        std::uint16_t code = static_cast<std::uint16_t>(step.a);
        form.FormKeyDown(code, ssShift);
        break;
    }
    case Action::ShiftClick:
        form.FormMouseDown(TMouseButton::mbLeft, ssLeft | ssShift, X(step.b), Y(step.a));
        form.FormMouseUp(TMouseButton::mbLeft, ssShift, X(step.b), Y(step.a));
        break;
    case Action::Cut:
        form.Cut1Click();
        break;
    case Action::Copy:
        form.Copy1Click();
        break;
    case Action::Paste:
        form.Paste1Click();
        break;
    case Action::DeleteBlocks:
        form.Delete1Click();
        break;
    case Action::Clipboard:
        SetClipboardText(pieces[static_cast<size_t>(step.a) % std::size(pieces)]);
        break;
    case Action::Find:
        form.FindText(searched[step.a], {(step.b & 2) != 0, (step.b & 4) != 0},
                      (step.b & 1) == 0);
        break;
    case Action::GoToLine:
        form.GoToLine(step.a);
        break;
    case Action::Fold: {
        void (TForm1::*const commands[])() = {
            &TForm1::ExpandBlock1Click, &TForm1::ExpandSubtree1Click, &TForm1::ExpandAll1Click,
            &TForm1::CollapseBlock1Click, &TForm1::CollapseAll1Click};
        (form.*commands[step.a])();
        break;
    }
    }
}

struct Fault {
    std::string kind;
    std::string message;
};

bool CheckLineNumber(TForm1& form, Fault& fault);

std::string Name(LinePos pos)
{
    if (pos.IsNull())
        return "the null pair";
    std::ostringstream out;
    out << "block " << pos.node << " line " << pos.line;
    return out.str();
}

// Every rule that must hold between the tree and the window after any step. Positions are
// looked up by address among the rows before anything is read through them, so that a
// position on a destroyed block is reported rather than followed.
bool Check(TForm1& form, Fault& fault)
{
    Node& root = form.document.root;
    auto fail = [&fault](std::string kind, std::string message) {
        fault = {std::move(kind), std::move(message)};
        return false;
    };
    const std::string broken = CheckTree(root);
    if (!broken.empty())
        return fail("tree", broken);
    if (root.count < 1)
        return fail("no block", "the document has no top-level block");

    std::unordered_set<const StringOfNode*> allLines;
    std::vector<Node*> work{&root};
    while (!work.empty()) {
        Node* node = work.back();
        work.pop_back();
        for (StringOfNode* line = node->strings.first;; line = line->next) {
            allLines.insert(line);
            if (line->next == line)
                break;
        }
        if (node->count == 0)
            continue;
        for (Node* sub = node->firstSub;; sub = sub->next) {
            work.push_back(sub);
            if (sub->next == sub)
                break;
        }
    }
    std::vector<LinePos> rows{LinePos{&root, root.strings.first}};
    std::unordered_map<const StringOfNode*, int> rowOf;
    for (LinePos pos = NextRow(rows.front()); !pos.IsNull(); pos = NextRow(pos)) {
        rowOf[pos.line] = static_cast<int>(rows.size());
        rows.push_back(pos);
    }
    auto number = [&](LinePos pos, const char* what, int& row) {
        const auto found = rowOf.find(pos.line);
        if (pos.IsNull() || found == rowOf.end() ||
            rows[static_cast<size_t>(found->second)].node != pos.node) {
            std::string where = allLines.count(pos.line) != 0 ? "a hidden or misnamed line"
                                                                 : "no line of the tree";
            fault = {std::string(what) + " row",
                     std::string(what) + " names " + where + ": " + Name(pos)};
            return false;
        }
        row = found->second;
        return true;
    };

    int row = 0;
    if (!number({form.curNode, form.curLine}, "cursor", row))
        return false;
    if (form.cursorRow != row)
        return fail("cursor number", "cursorRow is " + std::to_string(form.cursorRow) +
                                         ", the cursor's row is " + std::to_string(row));
    if (!number(form.topPos, "top", row))
        return false;
    if (form.topRow != row)
        return fail("top number", "topRow is " + std::to_string(form.topRow) +
                                      ", topPos is row " + std::to_string(row));
    if (form.scrollCol < 0)
        return fail("scroll column", "scrollCol is " + std::to_string(form.scrollCol));
    if (form.bottomRow != form.topRow + form.rowCount - 1)
        return fail("bottom number", "bottomRow is " + std::to_string(form.bottomRow) +
                                         " with topRow " + std::to_string(form.topRow) +
                                         " and rowCount " + std::to_string(form.rowCount));
    for (int i = 1; i <= form.rowCount; ++i) {
        const size_t shown = static_cast<size_t>(form.topRow + i - 1);
        if (shown >= rows.size() || !(form.rowTable[static_cast<size_t>(i)] == rows[shown]))
            return fail("row table", "rowTable[" + std::to_string(i) + "] is not row " +
                                         std::to_string(shown));
    }
    if (form.rowCount >= 1 &&
        !(form.bottomPos == form.rowTable[static_cast<size_t>(form.rowCount)]))
        return fail("bottom row", "bottomPos is not the last row on screen");
    // The scroll bars show the view, so that dragging them starts from where it is.
    const int documentRows = static_cast<int>(rows.size()) - 1;
    if (form.ScrollBar1.Max() != std::max(documentRows, form.ScrollBar1.Min()) ||
        form.ScrollBar1.Position() != form.topRow)
        return fail("vertical bar", "the bar shows row " +
                                        std::to_string(form.ScrollBar1.Position()) + " of " +
                                        std::to_string(form.ScrollBar1.Max()) + ", the view row " +
                                        std::to_string(form.topRow) + " of " +
                                        std::to_string(documentRows));
    if (form.ScrollBar2.Position() != std::min(form.scrollCol, form.ScrollBar2.Max()))
        return fail("horizontal bar", "the bar shows column " +
                                          std::to_string(form.ScrollBar2.Position()) +
                                          ", the view scrolls by " +
                                          std::to_string(form.scrollCol));
    // Edits cut and join UTF-8 text only between characters.
    const Encoding encoding = form.document.encoding;
    if (encoding == Encoding::Utf8) {
        for (const StringOfNode* line : allLines) {
            if (!IsValidUtf8(line->text))
                return fail("utf-8", "a line is no valid UTF-8: " + line->text.str());
        }
    }
    const int cell = form.scrollCol + form.cursorCol - TextColumn(*form.curNode);
    if (cell > 0 && CharacterStartCell(encoding, form.curLine->text, cell) != cell)
        return fail("inside a character", "the cursor stands inside a wide character");
    // A match shown is the last searched text, on a line of the tree, between characters:
    // every edit ends it. With or without its case and whole words, it matches case folded.
    if (form.foundLength > 0) {
        if (allLines.count(form.foundPos.line) == 0)
            return fail("found match", "the match shown is on a line that is gone");
        const std::string_view line = form.foundPos.line->text;
        std::string pattern;
        const auto at = static_cast<std::size_t>(form.foundAt);
        if (!TextFromUtf8(encoding, form.lastSearch, pattern) ||
            MatchLength(encoding, line, at, pattern, {}) !=
                static_cast<std::size_t>(form.foundLength))
            return fail("found match", "the match shown at byte " + std::to_string(at) +
                                           " of \"" + std::string(line) + "\" is no \"" +
                                           form.lastSearch + "\"");
    }
    return CheckLineNumber(form, fault);
}

// The number that the status bar shows for the cursor's line is the line of the saved file
// that holds its text (for the empty first line of a body, which is not written, the line
// written in its place).
bool CheckLineNumber(TForm1& form, Fault& fault)
{
    const std::string saved = form.document.SourceText();
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < saved.size();) {
        const std::size_t end = saved.find('\n', start);
        lines.push_back(saved.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    const Node& node = *form.curNode;
    const StringOfNode& line = *form.curLine;
    const int number = form.SourceLineNumber({form.curNode, form.curLine});
    const Node& root = form.document.root;
    const bool lastOfAll = root.lastSub == &node && node.count == 0 && line.next == &line;
    if (lastOfAll && line.text.empty() && number == static_cast<int>(lines.size()) + 1)
        return true;  // the line that stands for the file's final line end
    if (number < 1 || number > static_cast<int>(lines.size())) {
        fault = {"line number", "line " + std::to_string(number) + " of a file of " +
                                    std::to_string(lines.size())};
        return false;
    }
    const Text shown(Trimmed(lines[static_cast<std::size_t>(number - 1)]));
    Text wanted(Trimmed(line.text));
    if (&line == node.strings.first && node.count > 0 && line.text.empty())
        wanted = line.next != &line ? Text(Trimmed(line.next->text)) : Text("{");
    if (shown == wanted)
        return true;
    fault = {"line number", "the status bar shows line " + std::to_string(number) + " \"" +
                                shown.substr(0, 40) + "\" for the cursor's \"" +
                                wanted.substr(0, 40) + "\""};
    return false;
}

// Calls visit(node, line) for every line of the tree, blocks in text order (pre-order),
// without recursion: sessions can nest deep.
template <typename Visit>
void ForEachLine(const Node& root, Visit visit)
{
    std::vector<const Node*> work{&root};
    while (!work.empty()) {
        const Node* node = work.back();
        work.pop_back();
        for (const StringOfNode* line = node->strings.first;; line = line->next) {
            visit(*node, *line);
            if (line->next == line)
                break;
        }
        if (node->count == 0)
            continue;
        for (const Node* sub = node->lastSub;; sub = sub->prev) {
            work.push_back(sub);
            if (sub->prev == sub)
                break;
        }
    }
}

// The document's text as the reader sees it: each block's level and lines, in order, with
// trailing blanks left out (End takes them away without editing anything).
std::string Content(const Node& root)
{
    std::string content;
    ForEachLine(root, [&content](const Node& node, const StringOfNode& line) {
        if (&line == node.strings.first)
            content += std::to_string(node.level) + ":";
        Text text = line.text.str();
        TrimRight(text);
        content += text + "\n";
    });
    return content;
}

bool Types(const Step& step)
{
    return step.action == Action::Type || step.action == Action::TypeCharacter;
}

// Whether the step may change the document's text: typing, the three editing keys, Undo and
// Redo.
bool Edits(const Step& step)
{
    return Types(step) || step.action == Action::Undo || step.action == Action::Redo ||
           step.action == Action::Cut || step.action == Action::Paste ||
           step.action == Action::DeleteBlocks ||
           (step.action == Action::Key &&
            (step.a == VK_RETURN || step.a == VK_DELETE || step.a == VK_BACK));
}

// Everything that undo must give back: each block's level, kind, state, closer and marks, and
// its lines, in text order. With `trimmed`, trailing blanks are left out.
std::string Snapshot(const Node& root, bool trimmed)
{
    std::string dump;
    ForEachLine(root, [&](const Node& node, const StringOfNode& line) {
        if (&line == node.strings.first)
            dump += "[" + std::to_string(node.level) + " " +
                    std::to_string(ValueOf(node.kind)) + " " +
                    std::to_string(ValueOf(node.state)) + " " + std::to_string(node.closer) +
                    " " + std::to_string(node.added) + " " + std::to_string(node.keptBraces) +
                    "]";
        dump += trimmed ? std::string(TrimmedRight(line.text)) : line.text.str();
        dump += "\n";
    });
    return dump;
}

// The document's characters in text order, leaving out blanks and the characters that the
// analysis may take away or add by itself: braces (they become the tree), semicolons (the
// one after a closing brace) and the "*/" that closes a comment left open.
std::u32string Essence(const Node& root, Encoding encoding)
{
    std::u32string essence;
    ForEachLine(root, [&](const Node&, const StringOfNode& line) {
        const std::string_view text = line.text;
        for (size_t at = 0; at < text.size();) {
            const Character character = CharacterAt(encoding, text, at);
            const char32_t c = character.code;
            const bool blank = IsBlank(text[at]);
            at += static_cast<size_t>(character.bytes);
            if (!blank && c != '{' && c != '}' && c != ';' && c != '*' && c != '/')
                essence += c;
        }
    });
    return essence;
}

// The bytes that typing the step's character puts into the document; empty when the
// document refuses it.
std::string TypedBytes(const TForm1& form, const Step& step)
{
    std::string bytes;
    const Encoding encoding = form.document.encoding;
    if (step.action == Action::TypeCharacter) {
        AppendCharacter(encoding, static_cast<char32_t>(step.a), bytes);
    } else if (encoding == Encoding::Windows1251) {
        bytes += static_cast<char>(step.a);
    } else {
        const char32_t code = UnicodeFrom1251(static_cast<unsigned char>(step.a));
        if (code != 0 || step.a == 0)
            AppendCharacter(encoding, code, bytes);
    }
    return bytes;
}


// An edit changes at most the one character it types or deletes: Enter changes none,
// Delete and Backspace take one away, typing adds one and in Overwrite mode replaces one.
// Backspace on an empty line whose block has a body deletes the body with it, on purpose.
class KeptText {
public:
    KeptText(const TForm1& form, const Step& step)
    {
        if (!Edits(step) || form.mouseHeld == 1)
            return;
        if (step.action == Action::Key && step.a == VK_BACK && form.curNode->count > 0 &&
            form.curNode->strings.count == 1) {
            Text text = form.curLine->text.str();
            TrimRight(text);
            if (text.empty())
                return;
        }
        watched = true;
        encoding = form.document.encoding;
        if (Types(step)) {
            // A character the document refuses changes nothing.
            const bool typed = !TypedBytes(form, step).empty();
            added = typed ? 1 : 0;
            removed = typed && form.insertMode == 0 ? 1 : 0;
        } else if (step.a != VK_RETURN) {
            removed = 1;
        }
        before = Essence(form.document.root, encoding);
    }

    bool Check(const TForm1& form, Fault& fault) const
    {
        if (!watched)
            return true;
        const std::u32string after = Essence(form.document.root, encoding);
        size_t prefix = 0;
        while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
            ++prefix;
        size_t suffix = 0;
        while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
               before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
            ++suffix;
        if (before.size() - prefix - suffix <= removed && after.size() - prefix - suffix <= added)
            return true;
        const auto shown = [](const std::u32string& text) {
            std::string out;
            for (char32_t c : text)
                AppendCharacter(Encoding::Utf8, c, out);
            return out;
        };
        fault = {"text lost", "the edit changed more of the text than its own character: \"" +
                                  shown(before.substr(prefix, 40)) + "\" became \"" +
                                  shown(after.substr(prefix, 40)) + "\""};
        return false;
    }

private:
    bool watched = false;
    size_t added = 0;
    size_t removed = 0;
    Encoding encoding = Encoding::Utf8;
    std::u32string before;
};

// Typing keeps the cursor right behind the character it typed, wherever the re-analysis
// moves that character. Not checked where the rules move the cursor elsewhere on purpose (an
// opening brace puts it into the new body, a closing brace closes a body or goes, a ";" after
// a body becomes its "};") or shift the text under it (a tab in the line is expanded, a typed
// blank at the end is trimmed).
class TypedCharacter {
public:
    TypedCharacter(const TForm1& form, const Step& step)
    {
        if (!Types(step))
            return;
        typed = TypedBytes(form, step);
        const char c = typed.empty() ? ' ' : typed.front();
        watched = form.mouseHeld == 0 && !IsBlank(c) && c != '{' && c != '}' &&
                  form.scrollCol + form.cursorCol >= TextColumn(*form.curNode) &&
                  form.curLine->text.find('\t') == Text::npos;
    }

    bool Check(const TForm1& form, Fault& fault) const
    {
        if (!watched)
            return true;
        const int k = form.scrollCol + form.cursorCol - TextColumn(*form.curNode);
        const std::string_view text = form.curLine->text;
        const size_t at = ByteOfCell(form.document.encoding, text, k);
        if (k >= 1 && at <= text.size() && at >= typed.size() &&
            text.substr(at - typed.size(), typed.size()) == typed)
            return true;
        // A brace behind the cursor, hidden until now in a literal or a comment, has opened
        // a body: the cursor stands at its start.
        if (k == 0 && form.curLine == form.curNode->strings.first)
            return true;
        // A ";" right after a body has become that body's "};": the cursor stands past it.
        if (typed == ";" && form.braceEnd.closed != nullptr)
            return true;
        fault = {"typed character", "the cursor is not behind the character typed"};
        return false;
    }

private:
    bool watched = false;
    std::string typed;
};

const char* StartName(Start start)
{
    switch (start) {
    case Start::Empty:
        return "a new document";
    case Start::SmallFile:
        return "the small C file";
    case Start::RandomText:
        return "random text";
    }
    return "?";
}

std::string KeyName(int code)
{
    switch (code) {
    case VK_RETURN:
        return "Enter";
    case VK_DELETE:
        return "Delete";
    case VK_BACK:
        return "Backspace";
    case VK_UP:
        return "Up";
    case VK_DOWN:
        return "Down";
    case VK_LEFT:
        return "Left";
    case VK_RIGHT:
        return "Right";
    case VK_HOME:
        return "Home";
    case VK_END:
        return "End";
    case VK_PRIOR:
        return "Page Up";
    case VK_NEXT:
        return "Page Down";
    case VK_INSERT:
        return "Insert";
    case VK_ESCAPE:
        return "Escape";
    case VK_F1:
        return "F1";
    default:
        return "key " + std::to_string(code);
    }
}

// Whether Quoted shows the byte as itself (a tab as \t).
bool Printable(int byte)
{
    return (byte >= 0x20 && byte < 0x7F) || byte == '\t';
}

// A C string literal of `text`.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\t') {
            out += "\\t";
        } else if (Printable(c)) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

}  // namespace

Session MakeSession(unsigned seed, int length)
{
    Random random(seed);
    Session session;
    session.seed = seed;
    const int start = random.Below(10);
    session.start = start < 2 ? Start::Empty : start < 4 ? Start::SmallFile : Start::RandomText;
    if (session.start == Start::SmallFile)
        session.text = SmallFile;
    else if (session.start == Start::RandomText)
        session.text = RandomText(random);
    session.expandAll = random.Chance(50);
    // Mostly small windows, so that the view scrolls often.
    session.width = 37 * 8 + 30 + random.Small(60) * 8;
    session.height = 7 * 18 + 117 + random.Small(25) * 18;
    while (static_cast<int>(session.steps.size()) < length)
        AddStep(random, session.steps);
    session.steps.resize(static_cast<size_t>(length));
    return session;
}

Outcome Play(const Session& session, std::string* saved)
{
    IntegrityTrap trap;
    // No step may raise a dialog: a handler that threw would show one.
    ScriptedDialogs dialogs;
    // What earlier sessions copied is no part of this one.
    SetClipboardText("");
    Outcome outcome;
    // Left alive when the session fails: see the header.
    auto* form = new TForm1();
    auto run = [&](int step, const std::function<void()>& action, bool edits) {
        Fault fault;
        try {
            std::string before;
            const std::uint8_t modified = form->modified;
            if (!edits)
                before = Content(form->document.root);
            action();
            if (!dialogs.asked.empty())
                fault = {"dialog", dialogs.asked.front()};
            else if (!edits && Content(form->document.root) != before)
                fault = {"text changed", "a step that edits nothing changed the document"};
            else if (!edits && form->modified != modified)
                fault = {"modified", "a step that edits nothing changed the modified flag"};
            else if (Check(*form, fault))
                return true;
        } catch (const IntegrityFailure& failure) {
            fault = {"integrity", failure.what()};
        } catch (const std::exception& error) {
            fault = {"exception", error.what()};
        }
        outcome = {true, step, fault.kind, fault.message};
        return false;
    };
    const bool started = run(-1, [&] {
        form->AfterConstruction();
        if (session.start != Start::Empty) {
            const std::string path = ::testing::TempDir() + "quillet_random_" +
                                     std::to_string(getpid()) + ".c";
            std::ofstream(path, std::ios::binary) << session.text;
            form->OpenFile(path);
            std::remove(path.c_str());
            // Random text may hold braces that saving repairs, which opening it says.
            std::erase_if(dialogs.asked, [](const std::string& asked) {
                return asked.starts_with("ShowMessage: Saving will change the code of this file");
            });
        }
        if (session.expandAll) {
            ExpandAll(form->document.root);
            form->ResetView();
        }
        form->SetBounds(form->Left(), form->Top(), session.width, session.height);
    }, true);
    if (!started)
        return outcome;
    // The document before the first step that the history now holds: undoing every step must
    // give it back.
    std::string start;
    std::string startSaved;
    for (size_t i = 0; i < session.steps.size(); ++i) {
        const Step& step = session.steps[i];
        const TypedCharacter typed(*form, step);
        const KeptText kept(*form, step);
        std::string before;
        std::string beforeSaved;
        const bool atStart = form->history.UndoCount() == 0;
        if (atStart && Edits(step)) {
            before = Snapshot(form->document.root, false);
            beforeSaved = form->document.SourceText();
        }
        if (!run(static_cast<int>(i), [&] { Apply(*form, step); }, Edits(step)))
            return outcome;
        if (atStart && form->history.UndoCount() > 0) {
            start = std::move(before);
            startSaved = std::move(beforeSaved);
        }
        Fault fault;
        if (!typed.Check(*form, fault) || !kept.Check(*form, fault)) {
            outcome = {true, static_cast<int>(i), fault.kind, fault.message};
            return outcome;
        }
    }

    // Everything undone gives the start back; everything redone again the end.
    const int last = static_cast<int>(session.steps.size());
    const size_t done = form->history.UndoCount();
    const std::string end = Snapshot(form->document.root, true);
    const std::string endSaved = form->document.SourceText();
    for (size_t k = 0; k < done; ++k) {
        if (!run(last, [&] { form->Undo1Click(); }, true))
            return outcome;
    }
    // Where two snapshots part, for the report.
    auto difference = [](const std::string& expected, const std::string& actual) {
        size_t at = 0;
        while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
            ++at;
        const size_t lineStart = expected.rfind('\n', at == 0 ? 0 : at - 1);
        const size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
        return ": expected \"" + expected.substr(from, 80) + "\", got \"" +
               actual.substr(from, 80) + "\"";
    };
    if (done > 0 && (Snapshot(form->document.root, false) != start ||
                     form->document.SourceText() != startSaved)) {
        outcome = {true, last, "undo all",
                   "undoing every step did not give the start back" +
                       difference(start, Snapshot(form->document.root, false))};
        return outcome;
    }
    for (size_t k = 0; k < done; ++k) {
        if (!run(last, [&] { form->Redo1Click(); }, true))
            return outcome;
    }
    auto trimmedLines = [](const std::string& text) {
        std::string result;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            result += std::string(TrimmedRight(line)) + "\n";
        return result;
    };
    if (Snapshot(form->document.root, true) != end ||
        trimmedLines(form->document.SourceText()) != trimmedLines(endSaved)) {
        outcome = {true, last, "redo all",
                   "redoing every step did not give the end back" +
                       difference(end, Snapshot(form->document.root, true))};
        return outcome;
    }
    // What was saved reads back as the same blocks: --format writes it unchanged, but for
    // the blanks that a line may still end with (a blank typed at a line's end stays until
    // the next edit) and for braces typed under conditional compilation, which the editor
    // keeps as text where loading may read them otherwise.
    if (endSaved.find("#if") == std::string::npos) {
        Quillet reread;
        reread.LoadFromBytes(endSaved);
        const std::string formatted = reread.SourceText();
        if (trimmedLines(formatted) != trimmedLines(endSaved)) {
            outcome = {true, last, "format",
                       "--format changes the saved text" + difference(endSaved, formatted)};
            return outcome;
        }
    }
    if (saved != nullptr)
        *saved = endSaved;
    delete form;
    return outcome;
}

Session Shrink(Session session, const std::function<bool(const Session&)>& stillFails)
{
    auto dropRuns = [&stillFails](Session& current, auto member) {
        auto& items = current.*member;
        for (size_t chunk = std::max<size_t>(1, items.size() / 2);; chunk /= 2) {
            for (size_t i = 0; i < items.size();) {
                Session candidate = current;
                auto& cut = candidate.*member;
                const size_t end = std::min(i + chunk, cut.size());
                cut.erase(cut.begin() + static_cast<std::ptrdiff_t>(i),
                          cut.begin() + static_cast<std::ptrdiff_t>(end));
                if (stillFails(candidate))
                    current = std::move(candidate);
                else
                    i += chunk;
            }
            if (chunk == 1)
                break;
        }
    };
    dropRuns(session, &Session::steps);

    // The starting text a line at a time.
    if (session.start == Start::RandomText || session.start == Start::SmallFile) {
        std::vector<std::string> lines;
        std::istringstream in(session.text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        auto join = [](const std::vector<std::string>& parts) {
            std::string text;
            for (const std::string& part : parts)
                text += part + "\n";
            return text;
        };
        for (size_t chunk = std::max<size_t>(1, lines.size() / 2); !lines.empty(); chunk /= 2) {
            for (size_t i = 0; i < lines.size();) {
                std::vector<std::string> fewer = lines;
                fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i),
                            fewer.begin() +
                                static_cast<std::ptrdiff_t>(std::min(i + chunk, fewer.size())));
                Session candidate = session;
                candidate.start = Start::RandomText;
                candidate.text = join(fewer);
                if (stillFails(candidate)) {
                    session = std::move(candidate);
                    lines = std::move(fewer);
                } else {
                    i += chunk;
                }
            }
            if (chunk == 1)
                break;
        }
        if (lines.empty()) {
            Session candidate = session;
            candidate.start = Start::Empty;
            candidate.text.clear();
            if (stillFails(candidate))
                session = std::move(candidate);
        }
    }
    // Simpler settings, where they keep the failure.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Session candidate = session;
        if (attempt == 0)
            candidate.expandAll = false;
        else
            candidate.width = 37 * 8 + 30, candidate.height = 7 * 18 + 117;
        if ((candidate.expandAll != session.expandAll || candidate.width != session.width ||
             candidate.height != session.height) &&
            stillFails(candidate))
            session = std::move(candidate);
    }
    // Dropping the text may have made more steps unnecessary.
    dropRuns(session, &Session::steps);
    return session;
}

std::string Describe(const Step& step)
{
    const std::string at =
        "row " + std::to_string(step.a) + ", column " + std::to_string(step.b);
    switch (step.action) {
    case Action::Type: {
        const std::string alone = step.b == 1 ? " (the character alone, no key)" : "";
        if (Printable(step.a))
            return "type " + Quoted(std::string(1, static_cast<char>(step.a))) + alone;
        return "type byte " + std::to_string(step.a) + alone;
    }
    case Action::Key:
        return KeyName(step.a);
    case Action::Click:
        return "click " + at;
    case Action::MarkerClick:
        return "click the marker of row " + std::to_string(step.a);
    case Action::RightPress:
        return "right click " + at;
    case Action::LeftPress:
        return "left press (held) " + at;
    case Action::LeftRelease:
        return "left release";
    case Action::WheelDown:
        return "wheel down";
    case Action::WheelUp:
        return "wheel up";
    case Action::Resize:
        return "resize to " + std::to_string(step.a) + " x " + std::to_string(step.b);
    case Action::VerticalBar:
        return "vertical scroll bar to " + std::to_string(step.a) + "/1000";
    case Action::HorizontalBar:
        return "horizontal scroll bar to " + std::to_string(step.a);
    case Action::Tick:
        return "timer tick";
    case Action::Undo:
        return "Undo";
    case Action::Redo:
        return "Redo";
    case Action::ShiftKey:
        return "Shift+" + KeyName(step.a);
    case Action::ShiftClick:
        return "Shift+click " + at;
    case Action::Cut:
        return "Cut";
    case Action::Copy:
        return "Copy";
    case Action::Paste:
        return "Paste";
    case Action::DeleteBlocks:
        return "Edit > Delete";
    case Action::Clipboard:
        return "clipboard holds " + Quoted(pieces[static_cast<size_t>(step.a) % std::size(pieces)]);
    case Action::TypeCharacter: {
        std::string shown;
        AppendCharacter(Encoding::Utf8, static_cast<char32_t>(step.a), shown);
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(step.a));
        return "type " + std::string(code) + " \"" + shown + "\"" +
               (step.b == 1 ? " (the character alone, no key)" : "");
    }
    case Action::Find:
        return std::string(step.b & 1 ? "find previous " : "find next ") +
               Quoted(searched[step.a]) + (step.b & 2 ? ", match case" : "") +
               (step.b & 4 ? ", whole word" : "");
    case Action::GoToLine:
        return "go to line " + std::to_string(step.a);
    case Action::Fold: {
        const char* const names[] = {"expand block", "expand block and subtree", "expand all",
                                     "collapse block", "collapse all"};
        return names[step.a];
    }
    }
    return "?";
}

std::string Describe(const Session& session)
{
    std::ostringstream out;
    out << "seed " << session.seed << ", start: " << StartName(session.start)
        << (session.expandAll ? ", every block opened" : "") << ", window " << session.width
        << " x " << session.height << "\n";
    if (session.start != Start::Empty) {
        std::istringstream in(session.text);
        for (std::string line; std::getline(in, line);)
            out << "  | " << Quoted(line) << "\n";
    }
    // Runs of typed characters read as one text.
    for (size_t i = 0; i < session.steps.size();) {
        size_t end = i;
        std::string typed;
        while (end < session.steps.size() && session.steps[end].action == Action::Type &&
               Printable(session.steps[end].a) && session.steps[end].b == 0) {
            typed += static_cast<char>(session.steps[end].a);
            ++end;
        }
        if (end - i > 1) {
            out << "  " << i << "-" << end - 1 << ": type " << Quoted(typed) << "\n";
            i = end;
            continue;
        }
        out << "  " << i << ": " << Describe(session.steps[i]) << "\n";
        ++i;
    }
    return out.str();
}

std::string Describe(const Outcome& outcome)
{
    if (!outcome.failed)
        return "passed";
    return (outcome.step < 0 ? std::string("at the start")
                             : "after step " + std::to_string(outcome.step)) +
           ": " + outcome.kind + ": " + outcome.message;
}

std::string Serialize(const Session& session)
{
    std::ostringstream out;
    out << "quillet-session 1\n"
        << session.seed << " " << static_cast<int>(session.start) << " "
        << (session.expandAll ? 1 : 0) << " " << session.width << " " << session.height << "\n"
        << session.text.size() << "\n"
        << session.text << "\n"
        << session.steps.size() << "\n";
    for (const Step& step : session.steps)
        out << static_cast<int>(step.action) << " " << step.a << " " << step.b << "\n";
    return out.str();
}

bool Parse(const std::string& text, Session& session)
{
    std::istringstream in(text);
    std::string magic;
    int version = 0;
    int start = 0;
    int expand = 0;
    size_t size = 0;
    in >> magic >> version;
    if (magic != "quillet-session" || version != 1)
        return false;
    in >> session.seed >> start >> expand >> session.width >> session.height >> size;
    if (!in || start < 0 || start > 2)
        return false;
    session.start = static_cast<Start>(start);
    session.expandAll = expand != 0;
    in.get();
    session.text.assign(size, '\0');
    in.read(session.text.data(), static_cast<std::streamsize>(size));
    size_t count = 0;
    in >> count;
    session.steps.clear();
    for (size_t i = 0; i < count; ++i) {
        int action = 0;
        Step step;
        in >> action >> step.a >> step.b;
        if (action < 0 || action > static_cast<int>(Action::Last))
            return false;
        step.action = static_cast<Action>(action);
        if ((step.action == Action::Find &&
             (step.a < 0 || step.a >= static_cast<int>(std::size(searched)))) ||
            (step.action == Action::Fold && (step.a < 0 || step.a > 4)))
            return false;
        session.steps.push_back(step);
    }
    return static_cast<bool>(in);
}

}  // namespace quillet::testing
