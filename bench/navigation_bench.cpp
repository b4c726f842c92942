// Moving through a 250,000-line file: a key press or a wheel step, with its redraw and the
// status bar, should take under 16 ms; dragging the vertical scroll bar to the end under
// 50 ms.

#include "model/rows.h"
#include "platform/keys.h"
#include "view/form1.h"
#include "view/row_lookup.h"

#include <QApplication>
#include <QByteArray>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace quillet {
namespace {

// C source of at least `lines` lines: functions with nested loops and conditions, or, when
// `dense`, functions of long runs of statements, so that nearly every line is a row.
std::string MakeSource(int lines, bool dense)
{
    std::string text;
    int count = 0;
    const auto line = [&](const std::string& content) {
        text += content;
        text += '\n';
        ++count;
    };
    for (int unit = 0; dense && count < lines; ++unit) {
        line("static void fill_" + std::to_string(unit) + "(int *table)");
        line("{");
        for (int i = 0; i < 200; ++i)
            line("    table[" + std::to_string(i) + "] = " + std::to_string(unit) + " * 3;");
        line("}");
    }
    for (int unit = 0; count < lines; ++unit) {
        line("/* Step " + std::to_string(unit) + " of the work. */");
        line("static int step_" + std::to_string(unit) + "(int count, const char *label)");
        line("{");
        line("    int total = 0;");
        line("    for (int i = 0; i < count; i++)");
        line("    {");
        line("        if (label[i] == ' ')");
        line("        {");
        line("            total += i * 2;");
        line("            printf(\"%s %d\\n\", label, total);");
        line("        }");
        line("        else");
        line("        {");
        line("            total--;");
        line("        }");
        line("    }");
        line("    return total;");
        line("}");
        line("");
    }
    return text;
}

// A window of the largest size showing the file with every block open: one row a line.
class LargeFile {
public:
    LargeFile(int lines, bool dense)
    {
        const std::string path = "/tmp/quillet_navigation_bench.c";
        std::ofstream(path, std::ios::binary) << MakeSource(lines, dense);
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

    // Puts the first visible row at `top` and the cursor on the view's row `viewRow`.
    void Show(int top, int viewRow, int col)
    {
        form.topRow = top;
        form.topPos = DocumentRow(form.document.root, top);
        form.cursorRow = top + viewRow - 1;
        const LinePos cursor = DocumentRow(form.document.root, form.cursorRow);
        form.curNode = cursor.node;
        form.curLine = cursor.line;
        form.cursorCol = col;
        form.DrawView();
    }

    void Key(std::uint16_t key)
    {
        form.FormKeyDown(key, 0);
    }

    TForm1 form;
    int rows = 0;
};

// Argument 0: the file of nested functions; 1: the dense one.
LargeFile& File(const benchmark::State& state)
{
    static LargeFile nested(250000, false);
    static LargeFile dense(250000, true);
    return state.range(0) == 0 ? nested : dense;
}

// Down at the window's last row: the view scrolls one row and redraws; the timer's next
// tick brings the status bar and the caret.
void BM_DownScrollsNearTheEnd(benchmark::State& state)
{
    LargeFile& file = File(state);
    file.Show(file.rows - 3000, 60, 10);
    for (auto _ : state) {
        if (file.form.cursorRow == file.rows)
            file.Show(file.rows - 3000, 60, 10);
        file.Key(VK_DOWN);
        file.form.Timer1Timer();
    }
}
BENCHMARK(BM_DownScrollsNearTheEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Right inside the window near the end of the file: the caret moves and the status bar,
// with the line number, is written twice (erase, then draw).
void BM_RightNearTheEnd(benchmark::State& state)
{
    LargeFile& file = File(state);
    file.Show(file.rows - 100, 30, 10);
    for (auto _ : state) {
        if (file.form.cursorCol >= 150)
            file.Show(file.rows - 100, 30, 10);
        file.Key(VK_RIGHT);
    }
}
BENCHMARK(BM_RightNearTheEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Page Down in the middle of the file, then the timer's tick.
void BM_PageDownInTheMiddle(benchmark::State& state)
{
    LargeFile& file = File(state);
    file.Show(file.rows / 2, 30, 10);
    for (auto _ : state) {
        if (file.form.topRow > file.rows - 200)
            file.Show(file.rows / 2, 30, 10);
        file.Key(VK_NEXT);
        file.form.Timer1Timer();
    }
}
BENCHMARK(BM_PageDownInTheMiddle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One wheel step near the end, with the cursor in view, then the timer's tick.
void BM_WheelStepNearTheEnd(benchmark::State& state)
{
    LargeFile& file = File(state);
    file.Show(file.rows - 3000, 30, 10);
    bool handled = false;
    for (auto _ : state) {
        if (file.form.topRow > file.rows - 100)
            file.Show(file.rows - 3000, 30, 10);
        file.form.FormMouseWheelDown(0, {}, handled);
        file.form.Timer1Timer();
    }
}
BENCHMARK(BM_WheelStepNearTheEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The vertical scroll bar dragged from the top to the last row, then the timer's tick.
void BM_ScrollBarToTheEnd(benchmark::State& state)
{
    LargeFile& file = File(state);
    for (auto _ : state) {
        state.PauseTiming();
        file.Show(1, 30, 10);
        state.ResumeTiming();
        int position = file.rows;
        file.form.ScrollBar1.Scroll(TScrollCode::scTrack, position);
        file.form.Timer1Timer();
    }
    state.counters["rows"] = file.rows;
}
BENCHMARK(BM_ScrollBarToTheEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The status bar alone with the cursor on the file's last line.
void BM_StatusOnTheLastLine(benchmark::State& state)
{
    LargeFile& file = File(state);
    file.Show(file.rows - 59, 60, 10);
    for (auto _ : state)
        file.form.UpdateStatusAndCaret();
}
BENCHMARK(BM_StatusOnTheLastLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
