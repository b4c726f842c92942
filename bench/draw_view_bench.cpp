// Redraw costs of the tree view: the largest window full of text, and a 250,000-line
// document against a small one; with and without syntax colours.

#include "model/encoding.h"
#include "model/rows.h"
#include "platform/form_window.h"
#include "view/form1.h"

#include <QByteArray>
#include <QApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace quillet {
namespace {

// A main window as the program makes it (FormCreate and its New command), with an empty
// document to fill.
std::unique_ptr<TForm1> NewWindow()
{
    auto form = std::make_unique<TForm1>();
    form->AfterConstruction();
    return form;
}

// Shows the document from its start in a window of `rows` x `columns`, sized through
// FormResize as a real resize would.
void PrepareView(TForm1& form, int rows, int columns)
{
    form.ResetView();
    form.SetBounds(form.Left(), form.Top(), columns * 8 + 30, rows * 18 + 117);
}

int linesAdded = 0;

// Appends a sub-node with `lines` lines of `text` to `parent` and returns it.
Node* AddBlock(Node& parent, const std::string& text, int lines = 1,
               NodeKind kind = KindPlain)
{
    linesAdded += lines;
    parent.curSub = parent.lastSub;
    parent.AddAfterSubNode();
    Node* node = parent.curSub;
    node->kind = kind;
    node->strings.first->text = text;
    for (int i = 1; i < lines; ++i) {
        node->strings.current = node->strings.last;
        node->strings.AddAfterString();
        node->strings.current->text = text;
    }
    return node;
}

void Finish(Node& node, NodeState state)
{
    node.SetState(state);
    node.colorIndex = node.ColorIndex();
}

// One function as the analysis shapes it: 23 lines over four levels, 20 rows, since one
// block is collapsed.
void AddFunction(Node& root, int number)
{
    Node* function = AddBlock(root, "int Function" + std::to_string(number) + "(int a, int b)");
    AddBlock(*function, "int total = 0;");
    AddBlock(*function, "// walk every pair of values up to the limits given", 2);
    Node* loop = AddBlock(*function, "for (int i = 0; i < a; i++)", 1, KindFor);
    AddBlock(*loop, "total += i * b;");
    Node* test = AddBlock(*loop, "if (total > 1000)", 1, KindIf);
    AddBlock(*test, "total -= 1000;");
    AddBlock(*test, "b = b / 2;");
    Finish(*test, StateExpanded);
    Node* otherwise = AddBlock(*loop, "else", 1, KindElse);
    AddBlock(*otherwise, "total += b;", 2);
    Finish(*otherwise, StateExpanded);
    Finish(*loop, StateExpanded);
    Node* hidden = AddBlock(*function, "while (b > 0)", 1, KindWhile);
    AddBlock(*hidden, "b--;", 3);
    Finish(*hidden, StateCollapsed);
    AddBlock(*function, "printf(\"%d %d\\n\", a, b);", 4);
    AddBlock(*function, "return total;");
    AddBlock(*function, "", 2);
    Finish(*function, StateExpanded);
}

// A document of whole functions with at least `lines` lines.
std::unique_ptr<TForm1> FunctionsDocument(int lines)
{
    auto form = NewWindow();
    Node& root = form->document.root;
    root.ClearSubNodes();
    linesAdded = 0;
    for (int number = 0; linesAdded < lines; ++number)
        AddFunction(root, number);
    Finish(root, StateExpanded);
    PrepareView(*form, 60, 196);
    return form;
}

void ScrollTo(TForm1& form, int row)
{
    LinePos pos{&form.document.root, form.document.root.strings.first};
    for (int i = 0; i < row; ++i)
        pos = NextRow(pos);
    form.topPos = pos;
    form.topRow = row;
}

// The largest window, 196 columns x 60 rows, with a character in every cell: top-level
// lines longer than the window.
void BM_DrawViewLargestWindowFullOfText(benchmark::State& state)
{
    auto window = NewWindow();
    TForm1& form = *window;
    Node& root = form.document.root;
    root.ClearSubNodes();
    std::string line;
    for (int i = 0; i < 240; ++i)
        line += static_cast<char>('!' + i % 94);
    for (int i = 0; i < 80; ++i)
        AddBlock(root, line.substr(static_cast<size_t>(i % 40)));
    Finish(root, StateExpanded);
    PrepareView(form, 60, 196);
    for (auto _ : state)
        form.DrawView();
    state.counters["rows"] = form.rowCount;
}
BENCHMARK(BM_DrawViewLargestWindowFullOfText)->Unit(benchmark::kMillisecond);

// The same window full of characters beyond ASCII in a UTF-8 document: letters of two bytes
// (Cyrillic, Greek, Latin with accents), symbols and wide CJK characters of three, and
// characters of four bytes, the glyphs of most from the fallback fonts.
void BM_DrawViewLargestWindowFullOfUtf8Text(benchmark::State& state)
{
    auto window = NewWindow();
    TForm1& form = *window;
    form.document.encoding = Encoding::Utf8;
    Node& root = form.document.root;
    root.ClearSubNodes();
    const char* const pieces[] = {
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ",   // Привет
        "\xCE\xB1\xCE\xB2\xCE\xB3 ",                             // αβγ
        "J\xC3\xBCrgen \xC2\xA9 \xC2\xB5s ",                      // Jürgen © µs
        "\xE2\x80\x94\xE2\x86\x92\xE2\x89\xA4 ",                   // —→≤
        "\xE4\xB8\xAD\xE6\x96\x87\xED\x95\x9C ",                   // 中文한
        "\xF0\x9D\x84\x9E\xF0\x9F\x98\x80 ",                       // 𝄞😀
    };
    std::string line;
    for (int i = 0; Cells(Encoding::Utf8, line) < 240; ++i)
        line += pieces[i % 6];
    for (int i = 0; i < 80; ++i)
        AddBlock(root, line.substr(ByteOfCell(Encoding::Utf8, line, i % 40)));
    Finish(root, StateExpanded);
    PrepareView(form, 60, 196);
    for (auto _ : state)
        form.DrawView();
    state.counters["rows"] = form.rowCount;
}
BENCHMARK(BM_DrawViewLargestWindowFullOfUtf8Text)->Unit(benchmark::kMillisecond);

// The same window full of Cyrillic in a Windows-1251 document.
void BM_DrawViewLargestWindowFullOfWindows1251Text(benchmark::State& state)
{
    auto window = NewWindow();
    TForm1& form = *window;
    form.document.encoding = Encoding::Windows1251;
    Node& root = form.document.root;
    root.ClearSubNodes();
    std::string line;
    for (int i = 0; i < 240; ++i)
        line += static_cast<char>(i % 8 == 7 ? ' ' : 0xC0 + i % 64);
    for (int i = 0; i < 80; ++i)
        AddBlock(root, line.substr(static_cast<size_t>(i % 40)));
    Finish(root, StateExpanded);
    PrepareView(form, 60, 196);
    for (auto _ : state)
        form.DrawView();
    state.counters["rows"] = form.rowCount;
}
BENCHMARK(BM_DrawViewLargestWindowFullOfWindows1251Text)->Unit(benchmark::kMillisecond);

// The same window over nested blocks: markers, guides and connectors on every row.
void BM_DrawViewLargestWindowNested(benchmark::State& state)
{
    auto form = FunctionsDocument(200);
    for (auto _ : state)
        form->DrawView();
}
BENCHMARK(BM_DrawViewLargestWindowNested)->Unit(benchmark::kMillisecond);

// A 250,000-line document, viewed in its middle: the row count stays cached.
void BM_DrawViewLargeDocument(benchmark::State& state)
{
    auto form = FunctionsDocument(250000);
    ScrollTo(*form, 125000);
    for (auto _ : state)
        form->DrawView();
    state.counters["rows"] = form->ScrollBar1.Max();
}
BENCHMARK(BM_DrawViewLargeDocument)->Unit(benchmark::kMillisecond);

// After an edit on screen (a line added, then removed) the count is recomputed along the
// edited block's ancestors only.
void BM_DrawViewLargeDocumentAfterEdit(benchmark::State& state)
{
    auto form = FunctionsDocument(250000);
    ScrollTo(*form, 125000);
    Node* edited = form->topPos.node;
    for (auto _ : state) {
        edited->strings.current = edited->strings.first;
        edited->strings.AddAfterString();
        form->DrawView();
        edited->strings.DeleteString();
        form->DrawView();
    }
    // Each iteration is two edits and two redraws.
    state.counters["redraws"] = 2;
}
BENCHMARK(BM_DrawViewLargeDocumentAfterEdit)->Unit(benchmark::kMillisecond);

// The same three with syntax colours: the nested window, the large document in its middle
// (the states at line starts learnt by the first redraw), and the redraw after an edit,
// which reads the lines again from the nearest remembered block before the edit.
void BM_DrawViewLargestWindowNestedSyntaxColours(benchmark::State& state)
{
    auto form = FunctionsDocument(200);
    form->syntaxColours = 1;
    for (auto _ : state)
        form->DrawView();
}
BENCHMARK(BM_DrawViewLargestWindowNestedSyntaxColours)->Unit(benchmark::kMillisecond);

void BM_DrawViewLargeDocumentSyntaxColours(benchmark::State& state)
{
    auto form = FunctionsDocument(250000);
    ScrollTo(*form, 125000);
    form->syntaxColours = 1;
    for (auto _ : state)
        form->DrawView();
}
BENCHMARK(BM_DrawViewLargeDocumentSyntaxColours)->Unit(benchmark::kMillisecond);

void BM_DrawViewLargeDocumentAfterEditSyntaxColours(benchmark::State& state)
{
    auto form = FunctionsDocument(250000);
    ScrollTo(*form, 125000);
    form->syntaxColours = 1;
    form->DrawView();
    Node* edited = form->topPos.node;
    for (auto _ : state) {
        form->lexicalStates.Changing(form->topPos);
        edited->strings.current = edited->strings.first;
        edited->strings.AddAfterString();
        form->DrawView();
        form->lexicalStates.Changing(form->topPos);
        edited->strings.DeleteString();
        form->DrawView();
    }
    state.counters["redraws"] = 2;
}
BENCHMARK(BM_DrawViewLargeDocumentAfterEditSyntaxColours)->Unit(benchmark::kMillisecond);

// What a redraw costs when nothing is remembered (after Undo, Replace All or a load): the
// states of the 125,000 lines above the window are read once.
void BM_DrawViewLargeDocumentSyntaxColoursUnlearnt(benchmark::State& state)
{
    auto form = FunctionsDocument(250000);
    ScrollTo(*form, 125000);
    form->syntaxColours = 1;
    for (auto _ : state) {
        form->lexicalStates.Clear();
        form->DrawView();
    }
}
BENCHMARK(BM_DrawViewLargeDocumentSyntaxColoursUnlearnt)->Unit(benchmark::kMillisecond);

// The first count after a load: nothing cached yet.
void BM_CountRowsUncached(benchmark::State& state)
{
    auto form = FunctionsDocument(250000);
    Node& root = form->document.root;
    for (auto _ : state) {
        state.PauseTiming();
        for (Node* node = &root;;) {
            node->rowsCache = -1;
            if (node->count > 0) {
                node = node->firstSub;
                continue;
            }
            while (node != &root && node->next == node)
                node = node->parent;
            if (node == &root)
                break;
            node = node->next;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(CountRows(root));
    }
}
BENCHMARK(BM_CountRowsUncached)->Unit(benchmark::kMillisecond);

// A chain of 50,000 nested blocks viewed at its bottom, scrolled far right: every row walks
// all its ancestors for their guides.
void BM_DrawViewDeepChain(benchmark::State& state)
{
    auto window = NewWindow();
    TForm1& form = *window;
    Node& root = form.document.root;
    root.ClearSubNodes();
    Node* node = AddBlock(root, "top");
    for (int level = 2; level <= 50000; ++level) {
        Node* sub = AddBlock(*node, "level " + std::to_string(level));
        Finish(*node, StateExpanded);
        node = sub;
    }
    AddBlock(root, "after");
    Finish(root, StateExpanded);
    PrepareView(form, 60, 196);
    form.scrollCol = 1024;
    ScrollTo(form, 50000 - 40);
    for (auto _ : state)
        form.DrawView();
}
BENCHMARK(BM_DrawViewDeepChain)->Unit(benchmark::kMillisecond);

// The same window on a small document, for comparison.
void BM_DrawViewSmallDocument(benchmark::State& state)
{
    auto form = FunctionsDocument(100);
    for (auto _ : state)
        form->DrawView();
}
BENCHMARK(BM_DrawViewSmallDocument)->Unit(benchmark::kMillisecond);

// Repainting the largest window from the bitmap.
void BM_FormPaintLargestWindow(benchmark::State& state)
{
    auto form = FunctionsDocument(100);
    form->DrawView();
    for (auto _ : state)
        form->FormPaint();
}
BENCHMARK(BM_FormPaintLargestWindow)->Unit(benchmark::kMillisecond);

// What the screen costs on top: Qt paints the largest client area, which runs FormPaint and
// puts the canvas on the widget.
void BM_WidgetPaintLargestWindow(benchmark::State& state)
{
    auto form = FunctionsDocument(100);
    QWidget* client = form->Window().client;
    QPixmap target(client->size());
    for (auto _ : state)
        client->render(&target);
}
BENCHMARK(BM_WidgetPaintLargestWindow)->Unit(benchmark::kMillisecond);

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
