// Editing a 250,000-line file: typing a character, Enter, Delete and Backspace in their common
// forms, each with the re-analysis of the edited block and the redraw it causes, should take
// under 16 ms, wherever the cursor is in the file.
//
// Every iteration times one key and then, untimed, undoes it with the opposite key and puts
// the cursor back, so that the document stays the same from one iteration to the next. Each
// benchmark first checks once that this pair restores the document's text and rows.

#include "model/encoding.h"
#include "model/rows.h"
#include "model/tree_memory.h"
#include "platform/clipboard.h"
#include "platform/keys.h"
#include "view/form1.h"
#include "view/row_lookup.h"

#include <QApplication>
#include <QByteArray>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

namespace quillet {
namespace {

// C source of at least `lines` lines: functions whose loop bodies are long runs of
// statements, one of them spread over two lines, so that most lines are rows. With `utf8`,
// every line but the braces and the blank ones holds characters of two, three and four bytes
// in UTF-8, in comments and literals, where code has them; wide CJK characters among them.
// With `conditionals`, every tenth function is compiled in one of two forms (#ifdef, #else,
// #endif around it) and every loop body traces under #if, as a portable library's source is.
std::string MakeSource(int lines, bool utf8 = false, bool conditionals = false)
{
    std::string text;
    int count = 0;
    const auto line = [&](const std::string& content) {
        text += content;
        text += '\n';
        ++count;
    };
    // A comment of characters beyond ASCII before the end of a statement.
    const auto note = [utf8](const char* characters) {
        return utf8 ? std::string(" /* ") + characters + " */" : std::string();
    };
    for (int unit = 0; count < lines; ++unit) {
        if (unit == 5000) {
            // One function of a thousand statements, for Backspace that lifts its body.
            line("static void fill_table(void)");
            line("{");
            for (int j = 0; j < 1000; ++j)
                line("    slot[" + std::to_string(j) + "] = " + std::to_string(j) + ";");
            line("}");
        }
        const bool variant = conditionals && unit % 10 == 0;
        if (variant) {
            line("#ifdef STEP_" + std::to_string(unit) + "_FAST");
            line("static int step_" + std::to_string(unit) + "(int count, const char *label)");
            line("{");
            line("    return count;");
            line("}");
            line("#else");
        }
        line("/* Step " + std::to_string(unit) + " of the work." +
             (utf8 ? " \xE2\x80\x94 \xD1\x88\xD0\xB0\xD0\xB3, \xE6\xAD\xA5 */" : " */"));
        line("static int step_" + std::to_string(unit) + "(int count" + note("\xC2\xB5s") +
             ", const char *label)");
        line("{");
        line("    int total = 0" + note("\xCE\xA3") + ";");
        line("    for (int i = 0; i < count" + note("\xE2\x89\xA4") + "; i++)");
        line("    {");
        line("        total += i * 2" + note("\xC3\x97 \xE4\xB8\xAD\xE6\x96\x87") + ";");
        if (conditionals) {
            line("#if defined(TRACE_STEPS) && TRACE_STEPS > 1");
            line("        trace(label, i);");
            line("#endif");
        }
        line(utf8 ? "        printf(\"%s %d \xC2\xB5s\\n\"," : "        printf(\"%s %d\\n\",");
        line("               label" + note("\xE2\x86\x92") + ", total);");
        for (int j = 0; j < 11; ++j)
            line("        table[" + std::to_string(j) + "] = total + i" +
                 note("\xCE\xA9 \xF0\x9D\x84\x9E") + ";");
        line("    }");
        line("    return total" + note("\xE2\x86\x90") + ";");
        line("}");
        if (variant)
            line("#endif");
        line("");
    }
    return text;
}

// Where a benchmark puts the cursor: an absolute row and the number of text characters left
// of the cursor on it.
struct Spot {
    int row = 0;
    int k = 0;
};

// A window of the largest size showing the file with every block open: one row a line.
class LargeFile {
public:
    explicit LargeFile(int lines, bool utf8 = false, bool conditionals = false)
    {
        const std::string path = "/tmp/quillet_editing_bench.c";
        std::ofstream(path, std::ios::binary) << MakeSource(lines, utf8, conditionals);
        form.AfterConstruction();
        form.OpenFile(path);
        std::remove(path.c_str());
        Node& root = form.document.root;
        for (Node* node = &root;;) {
            if (node->count > 0) {
                node->SetState(StateExpanded);
                node = node->firstSub;
                continue;
            }
            while (node != &root && node == node->parent->lastSub)
                node = node->parent;
            if (node == &root)
                break;
            node = node->next;
        }
        form.SetBounds(form.Left(), form.Top(), 196 * 8 + 30, 60 * 18 + 117);
        rows = CountRows(root) - 1;
    }

    // The first row at or after `from` whose text begins with `prefix`.
    int FindRow(int from, std::string_view prefix)
    {
        LinePos pos = DocumentRow(form.document.root, from);
        for (int row = from; !pos.IsNull(); ++row, pos = NextRow(pos)) {
            if (std::string_view(pos.line->text).starts_with(prefix))
                return row;
        }
        return 0;
    }

    // The last row whose text begins with `prefix`, among the last hundred.
    int FindLastRow(std::string_view prefix)
    {
        const int from = std::max(1, rows - 100);
        LinePos pos = DocumentRow(form.document.root, from);
        int found = 0;
        for (int row = from; !pos.IsNull(); ++row, pos = NextRow(pos)) {
            if (std::string_view(pos.line->text).starts_with(prefix))
                found = row;
        }
        return found;
    }

    // The length of the text on `row`, in cells.
    int Length(int row)
    {
        return Cells(form.document.encoding, DocumentRow(form.document.root, row).line->text);
    }

    // Puts the cursor at `spot`, in the middle of the window when the file allows it, and
    // draws the view and the caret as a user would see them before pressing a key.
    void Place(Spot spot)
    {
        Node& root = form.document.root;
        const int top = spot.row > 30 ? spot.row - 29 : 1;
        form.scrollCol = 0;
        form.topRow = top;
        form.topPos = DocumentRow(root, top);
        form.cursorRow = spot.row;
        const LinePos cursor = DocumentRow(root, spot.row);
        form.curNode = cursor.node;
        form.curLine = cursor.line;
        form.cursorCol = TextColumn(*cursor.node) + spot.k;
        form.insertMode = 1;
        form.DrawView();
        form.RefreshCaret();
    }

    void Key(std::uint16_t key)
    {
        form.FormKeyDown(key, 0);
    }

    void Type(char character)
    {
        form.FormKeyPress(character);
    }

    void TypeCharacter(char32_t character)
    {
        form.FormKeyPressUnicode(character);
    }

    TForm1 form;
    int rows = 0;
};

LargeFile& File()
{
    static LargeFile file(250000);
    return file;
}

LargeFile& Utf8File()
{
    static LargeFile file(250000, true);
    return file;
}

LargeFile& ConditionalFile()
{
    static LargeFile file(250000, false, true);
    return file;
}

// Argument 0: near the top of the file; 1: around row 125,000, where the walks over
// top-level blocks are longest; 2: deep in the file, around row 200,000; 3: in the last
// function, after all the text that a walk back over the file would read.
constexpr int InLastFunction = 3;

int StartRow(const benchmark::State& state)
{
    switch (state.range(0)) {
    case 0:
        return 30;
    case 1:
        return 125000;
    default:
        return 200000;
    }
}

// The first row at or after the benchmark's start row that begins with `prefix`, or the last
// such row of the file.
int RowOf(LargeFile& file, const benchmark::State& state, std::string_view prefix)
{
    if (state.range(0) == InLastFunction)
        return file.FindLastRow(prefix);
    return file.FindRow(StartRow(state), prefix);
}

// The statement "total += i * 2;" and the first line of the two-line printf statement.
int StatementRow(LargeFile& file, const benchmark::State& state)
{
    return RowOf(file, state, "total += i * 2;");
}

int PrintfRow(LargeFile& file, const benchmark::State& state)
{
    return RowOf(file, state, "printf(");
}

// Times `edit` with the cursor at `spot`; `undo` restores the document untimed, and the
// cursor goes back to `spot`.
void Run(benchmark::State& state, LargeFile& file, Spot spot, const std::function<void()>& edit,
         const std::function<void()>& undo)
{
    if (spot.row == 0) {
        state.SkipWithError("the row to edit is not in the file");
        return;
    }
    Node& root = file.form.document.root;
    file.Place(spot);
    const std::string before = file.form.document.SourceText();
    edit();
    undo();
    if (file.form.document.SourceText() != before || CountRows(root) - 1 != file.rows) {
        state.SkipWithError("the key and its undo do not leave the document as it was");
        return;
    }
    file.Place(spot);
    for (auto _ : state) {
        edit();
        state.PauseTiming();
        undo();
        file.Place(spot);
        state.ResumeTiming();
    }
    state.counters["row"] = spot.row;
}

// A letter typed into a statement; Backspace takes it out.
void BM_TypeLetter(benchmark::State& state)
{
    LargeFile& file = File();
    Run(state, file, {StatementRow(file, state), 5},
        [&] { file.Type('x'); },
        [&] { file.Key(VK_BACK); });
}
BENCHMARK(BM_TypeLetter)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A brace typed at the end of a statement, where conditional compilation may keep it as
// text, which the text before it tells: argument 1 is "{" (it opens a body), 0 is "}" (it
// is blanked out). Undo takes either back, untimed. The file has no conditional, so that in
// the last function a brace should cost about what a letter does: nothing is read to know
// that it shapes the tree.
void BM_TypeBrace(benchmark::State& state)
{
    LargeFile& file = File();
    const char brace = state.range(1) == 1 ? '{' : '}';
    Run(state, file, {StatementRow(file, state), 15}, [&] { file.Type(brace); },
        [&] { file.form.Undo1Click(); });
}
BENCHMARK(BM_TypeBrace)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

// The same in a file with conditional directives before the brace and around functions:
// argument 1 is "{", "}" or (2) a letter to compare them with. Whether a brace shapes the
// tree is read from the conditionals around it; a "{" in the last function should still cost
// about what a letter does, not a read of all the text before it.
void BM_TypeBraceWithConditionals(benchmark::State& state)
{
    LargeFile& file = ConditionalFile();
    const char typed = std::array{'}', '{', 'x'}[static_cast<size_t>(state.range(1))];
    Run(state, file, {StatementRow(file, state), 15}, [&] { file.Type(typed); },
        [&] { file.form.Undo1Click(); });
}
BENCHMARK(BM_TypeBraceWithConditionals)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// Backspace on a character inside a statement; typing it again restores it.
void BM_BackspaceInLine(benchmark::State& state)
{
    LargeFile& file = File();
    Run(state, file, {StatementRow(file, state), 5},
        [&] { file.Key(VK_BACK); },
        [&] { file.Type('l'); });
}
BENCHMARK(BM_BackspaceInLine)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Delete on a character inside a statement; typing it again restores it.
void BM_DeleteInLine(benchmark::State& state)
{
    LargeFile& file = File();
    Run(state, file, {StatementRow(file, state), 4},
        [&] { file.Key(VK_DELETE); },
        [&] { file.Type('l'); });
}
BENCHMARK(BM_DeleteInLine)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Enter inside a statement splits its line; Backspace at the new line's start joins it back.
void BM_EnterSplitsLine(benchmark::State& state)
{
    LargeFile& file = File();
    Run(state, file, {StatementRow(file, state), 5},
        [&] { file.Key(VK_RETURN); },
        [&] { file.Key(VK_BACK); });
}
BENCHMARK(BM_EnterSplitsLine)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Enter at the end of a statement adds an empty block after it; Backspace deletes it.
void BM_EnterAtLineEnd(benchmark::State& state)
{
    LargeFile& file = File();
    const int row = StatementRow(file, state);
    Run(state, file, {row, row == 0 ? 0 : file.Length(row)},
        [&] { file.Key(VK_RETURN); },
        [&] { file.Key(VK_BACK); });
}
BENCHMARK(BM_EnterAtLineEnd)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Delete at the end of the first line of a two-line statement joins the second to it; Enter
// at the join splits them again.
void BM_DeleteJoinsLines(benchmark::State& state)
{
    LargeFile& file = File();
    const int row = PrintfRow(file, state);
    Run(state, file, {row, row == 0 ? 0 : file.Length(row)},
        [&] { file.Key(VK_DELETE); },
        [&] { file.Key(VK_RETURN); });
}
BENCHMARK(BM_DeleteJoinsLines)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Backspace at the start of the second line of a two-line statement joins it to the first;
// Enter at the join splits them again.
void BM_BackspaceJoinsLines(benchmark::State& state)
{
    LargeFile& file = File();
    const int row = PrintfRow(file, state);
    Run(state, file, {row == 0 ? 0 : row + 1, 0},
        [&] { file.Key(VK_BACK); },
        [&] { file.Key(VK_RETURN); });
}
BENCHMARK(BM_BackspaceJoinsLines)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The same keys in a UTF-8 file whose statements end in comments of characters beyond ASCII:
// "total += i * 2 /* × 中文 */;", with the cursor before its ";", after the wide characters.
int Utf8StatementRow(LargeFile& file, const benchmark::State& state)
{
    return file.FindRow(StartRow(state), "total += i * 2 /*");
}

Spot BeforeSemicolon(LargeFile& file, int row)
{
    return {row, row == 0 ? 0 : file.Length(row) - 1};
}

// A letter typed after multi-byte characters; Backspace takes it out.
void BM_Utf8TypeLetter(benchmark::State& state)
{
    LargeFile& file = Utf8File();
    Run(state, file, BeforeSemicolon(file, Utf8StatementRow(file, state)),
        [&] { file.Type('x'); },
        [&] { file.Key(VK_BACK); });
}
BENCHMARK(BM_Utf8TypeLetter)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A wide character typed as an input method commits it; Backspace takes it out.
void BM_Utf8TypeWideCharacter(benchmark::State& state)
{
    LargeFile& file = Utf8File();
    Run(state, file, BeforeSemicolon(file, Utf8StatementRow(file, state)),
        [&] { file.TypeCharacter(0x4E2D); },
        [&] { file.Key(VK_BACK); });
}
BENCHMARK(BM_Utf8TypeWideCharacter)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Delete on the wide character before " */;"; typing it again restores it.
void BM_Utf8DeleteWideCharacter(benchmark::State& state)
{
    LargeFile& file = Utf8File();
    const Spot end = BeforeSemicolon(file, Utf8StatementRow(file, state));
    Run(state, file, {end.row, end.k - 5},
        [&] { file.Key(VK_DELETE); },
        [&] { file.TypeCharacter(0x6587); });
}
BENCHMARK(BM_Utf8DeleteWideCharacter)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Enter after the multi-byte characters splits the line; Backspace joins it back.
void BM_Utf8EnterSplitsLine(benchmark::State& state)
{
    LargeFile& file = Utf8File();
    Run(state, file, BeforeSemicolon(file, Utf8StatementRow(file, state)),
        [&] { file.Key(VK_RETURN); },
        [&] { file.Key(VK_BACK); });
}
BENCHMARK(BM_Utf8EnterSplitsLine)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Undo and Redo of one step: the step is made once, then every iteration takes it back
// (timed) and makes it again (untimed), or the other way round. Each must restore the text.
void RunHistory(benchmark::State& state, LargeFile& file, Spot spot,
                const std::function<void()>& edit, bool timeUndo)
{
    if (spot.row == 0) {
        state.SkipWithError("the row to edit is not in the file");
        return;
    }
    TForm1& form = file.form;
    file.Place(spot);
    const std::string before = form.document.SourceText();
    edit();
    const std::string after = form.document.SourceText();
    form.Undo1Click();
    const bool undone = form.document.SourceText() == before;
    form.Redo1Click();
    if (!undone || form.document.SourceText() != after) {
        state.SkipWithError("Undo and Redo do not give the texts back");
        return;
    }
    for (auto _ : state) {
        if (timeUndo) {
            form.Undo1Click();
            state.PauseTiming();
            form.Redo1Click();
            state.ResumeTiming();
        } else {
            state.PauseTiming();
            form.Undo1Click();
            state.ResumeTiming();
            form.Redo1Click();
        }
    }
    form.Undo1Click();
    state.counters["row"] = spot.row;
}

// Arguments: where (as above); 0 times Undo, 1 times Redo.
void BM_UndoTypedLetter(benchmark::State& state)
{
    LargeFile& file = File();
    RunHistory(state, file, {StatementRow(file, state), 5}, [&] { file.Type('x'); },
               state.range(1) == 0);
}
BENCHMARK(BM_UndoTypedLetter)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Enter in the middle of a statement of a loop's body.
void BM_UndoEnterInBody(benchmark::State& state)
{
    LargeFile& file = File();
    RunHistory(state, file, {PrintfRow(file, state), 3}, [&] { file.Key(VK_RETURN); },
               state.range(1) == 0);
}
BENCHMARK(BM_UndoEnterInBody)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Backspace at the start of the first statement of a function of 1,000 statements: the
// statement joins the header and the other 999 move out of the body.
void BM_UndoLiftOfAThousand(benchmark::State& state)
{
    LargeFile& file = File();
    RunHistory(state, file, {file.FindRow(1, "slot[0] = 0;"), 0}, [&] { file.Key(VK_BACK); },
               state.range(0) == 0);
}
BENCHMARK(BM_UndoLiftOfAThousand)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// What recording a step adds to the key that makes it: a typed letter with the history
// recording (argument 1) and without (0).
void BM_TypeLetterRecorded(benchmark::State& state)
{
    LargeFile& file = File();
    file.form.history.SetEnabled(state.range(0) != 0);
    Run(state, file, {file.FindRow(125000, "total += i * 2;"), 5}, [&] { file.Type('x'); },
        [&] { file.Key(VK_BACK); });
    file.form.history.SetEnabled(true);
}
BENCHMARK(BM_TypeLetterRecorded)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// Paste of 100,000 lines of another program's text into the middle of the 250,000-line file,
// as one step; Undo takes it away again, untimed.
void BM_PasteHundredThousandLines(benchmark::State& state)
{
    LargeFile& file = File();
    TForm1& form = file.form;
    const Spot spot{file.FindRow(125000, "total += i * 2;"), 0};
    if (spot.row == 0) {
        state.SkipWithError("the row to paste after is not in the file");
        return;
    }
    SetClipboardText(MakeSource(100000));
    const std::string before = form.document.SourceText();
    for (auto _ : state) {
        state.PauseTiming();
        file.Place(spot);
        state.ResumeTiming();
        form.Paste1Click();
        state.PauseTiming();
        form.Undo1Click();
        state.ResumeTiming();
    }
    if (form.document.SourceText() != before)
        state.SkipWithError("Undo did not take the paste away");
    state.counters["row"] = spot.row;
}
BENCHMARK(BM_PasteHundredThousandLines)->Unit(benchmark::kMillisecond);

// Pages the process holds now, in megabytes.
double ResidentMegabytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576;
}

// An edited document does not grow: the same 1,000 characters of statements typed after a
// statement of the 250,000-line file and taken out again with Backspace, round after round
// (QUILLET_TYPING_ROUNDS, 10,000 unless told; a round takes about a second), leave the
// process's memory and the blocks and lines in use where they were before the first. The history is off: what it keeps of every
// step is its own, within its limits.
void BM_TypeAndDeleteThousandCharacters(benchmark::State& state)
{
    LargeFile& file = File();
    TForm1& form = file.form;
    Spot spot{file.FindRow(125000, "total += i * 2;"), 0};
    if (spot.row != 0)
        spot.k = file.Length(spot.row);
    if (spot.row == 0) {
        state.SkipWithError("the row to type into is not in the file");
        return;
    }
    std::string typed;
    for (int i = 0; typed.size() < 1000; ++i)
        typed += "n" + std::to_string(i % 10) + "=m;";
    typed.resize(1000);
    const QByteArray told = qgetenv("QUILLET_TYPING_ROUNDS");
    const int rounds = told.isEmpty() ? 10000 : told.toInt();
    const std::string before = form.document.SourceText();
    form.history.SetEnabled(false);
    // A small window: the drawing after every key is not what is measured.
    const int width = form.Width();
    const int height = form.Height();
    form.SetBounds(form.Left(), form.Top(), 400, 300);
    double startMegabytes = 0;
    double firstMegabytes = 0;
    double lastMegabytes = 0;
    const std::size_t startSlots = tree_memory::SlotsInUse();
    for (auto _ : state) {
        file.Place(spot);
        StringOfNode* const startLine = form.curLine;
        const int startCol = form.cursorCol;
        const std::string startText = form.curLine->text.str();
        startMegabytes = ResidentMegabytes();
        for (int round = 0; round < rounds; ++round) {
            for (char c : typed)
                file.Type(c);
            // A block that the typed ";" began takes one more Backspace to join its
            // predecessor again.
            for (int i = 0; i < 3000 && !(form.curLine == startLine && form.cursorCol == startCol
                                          && form.curLine->text == startText);
                 ++i)
                file.Key(VK_BACK);
            if (round == 0)
                firstMegabytes = ResidentMegabytes();
        }
        lastMegabytes = ResidentMegabytes();
    }
    form.history.SetEnabled(true);
    form.SetBounds(form.Left(), form.Top(), width, height);
    if (form.document.SourceText() != before) {
        state.SkipWithError("typing and Backspace did not give back the document");
        return;
    }
    state.counters["rounds"] = rounds;
    state.counters["start_MB"] = startMegabytes;
    state.counters["first_round_MB"] = firstMegabytes;
    state.counters["last_round_MB"] = lastMegabytes;
    state.counters["growth_percent"] = 100 * (lastMegabytes - startMegabytes) / startMegabytes;
    state.counters["slots_added"] =
        static_cast<double>(tree_memory::SlotsInUse()) - static_cast<double>(startSlots);
}
BENCHMARK(BM_TypeAndDeleteThousandCharacters)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quillet

int main(int argc, char** argv)
{
    // Text needs Qt's font database, and the window its widgets; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
