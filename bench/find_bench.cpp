// Finding and folding in a 250,000-line file, with the blocks opened and the window redrawn:
// Find from the start to a text on the last line and Go to line to the last line should take
// under 100 ms, Expand All under 200 ms. The file is opened as File > Open opens it, every
// body collapsed, its whole content inside one namespace block.
//
// QUILLET_BENCH_FILE=path measures a file of one's own as well (its last line's text is
// searched for).

#include "model/rows.h"
#include "view/form1.h"

#include <QApplication>
#include <QByteArray>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace quillet {
namespace {

// C source of at least `lines` lines inside "namespace work { ... }": functions with nested
// loops and conditions. The last function's deepest line holds "needle_inside", and the
// file's last line "int needle_at_the_end;".
std::string MakeSource(int lines)
{
    std::string text = "namespace work\n{\n";
    int count = 2;
    const auto line = [&](const std::string& content) {
        text += content;
        text += '\n';
        ++count;
    };
    for (int unit = 0; count < lines - 24; ++unit) {
        const bool last = count >= lines - 24 - 20;
        line("/* Step " + std::to_string(unit) + " of the work. */");
        line("static int step_" + std::to_string(unit) + "(int count, const char *label)");
        line("{");
        line("    int total = 0;");
        line("    for (int i = 0; i < count; i++)");
        line("    {");
        line("        if (label[i] == ' ')");
        line("        {");
        line("            total += i * 2;");
        line(last ? "            needle_inside(total);"
                  : "            printf(\"%s %d\\n\", label, total);");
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
    line("}");
    line("int needle_at_the_end;");
    return text;
}

class LargeFile {
public:
    explicit LargeFile(const std::string& path)
    {
        form.AfterConstruction();
        form.SetBounds(form.Left(), form.Top(), 196 * 8 + 30, 60 * 18 + 117);
        ok = !form.OpenFile(path);
        Node* last = &form.document.root;
        while (last->count > 0)
            last = last->lastSub;
        // The file's last line that holds text.
        for (LinePos pos{last, last->strings.last}; !pos.IsNull(); pos = PrevSourceLine(pos)) {
            if (!pos.line->text.empty()) {
                lastText = pos.line->text;
                break;
            }
        }
    }

    // Every body collapsed, the cursor on the first row, as after opening.
    void Fold()
    {
        form.CollapseAll1Click();
        form.ResetView();
        form.DrawView();
    }

    TForm1 form;
    bool ok = false;
    std::string lastText;
};

LargeFile& Generated()
{
    static LargeFile* file = [] {
        const std::string path = "/tmp/quillet_find_bench.c";
        std::ofstream(path, std::ios::binary) << MakeSource(250000);
        auto* made = new LargeFile(path);
        std::remove(path.c_str());
        return made;
    }();
    return *file;
}

// Find from the first row to a text on the file's last line (argument 0), or inside the
// collapsed blocks of the last function (1): the whole file is searched, the blocks around
// the match are opened, the window scrolls and redraws.
void BM_FindToTheEnd(benchmark::State& state, LargeFile* own)
{
    LargeFile& file = own != nullptr ? *own : Generated();
    const std::string needle = own != nullptr        ? file.lastText
                               : state.range(0) == 0 ? "needle_at_the_end"
                                                     : "needle_inside";
    for (auto _ : state) {
        state.PauseTiming();
        file.Fold();
        state.ResumeTiming();
        if (!file.form.FindText(needle, {true, false}, true)) {
            state.SkipWithError("not found");
            return;
        }
    }
    state.counters["lines"] = SourceLineCount(file.form.document.root);
    state.counters["rows_after"] = CountRows(file.form.document.root) - 1;
}

// Go to line to the file's last written line (the closing brace's block, or the last text),
// from the first row, every body collapsed.
void BM_GoToTheLastLine(benchmark::State& state, LargeFile* own)
{
    LargeFile& file = own != nullptr ? *own : Generated();
    const int last = SourceLineCount(file.form.document.root) - 1;
    for (auto _ : state) {
        state.PauseTiming();
        file.Fold();
        state.ResumeTiming();
        file.form.GoToLine(last);
    }
    state.counters["line"] = last;
}

// Expand All from a file whose bodies are all collapsed, with the redraw.
void BM_ExpandAll(benchmark::State& state, LargeFile* own)
{
    LargeFile& file = own != nullptr ? *own : Generated();
    for (auto _ : state) {
        state.PauseTiming();
        file.Fold();
        state.ResumeTiming();
        file.form.ExpandAll1Click();
    }
    state.counters["rows_after"] = CountRows(file.form.document.root) - 1;
}

// Collapse All from a file whose bodies are all expanded, the cursor on the last row.
void BM_CollapseAll(benchmark::State& state, LargeFile* own)
{
    LargeFile& file = own != nullptr ? *own : Generated();
    for (auto _ : state) {
        state.PauseTiming();
        file.form.ExpandAll1Click();
        file.form.GoToLine(SourceLineCount(file.form.document.root));
        state.ResumeTiming();
        file.form.CollapseAll1Click();
    }
}

}  // namespace
}  // namespace quillet

int main(int argc, char** argv)
{
    using namespace quillet;
    // Text needs Qt's font database, and the window its widgets; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Opening files reads the remembered folds: never the user's own.
    std::string state = (std::filesystem::temp_directory_path() / "quillet-bench-XXXXXX").string();
    if (mkdtemp(state.data()) == nullptr)
        return 1;
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    QApplication application(argc, argv);
    benchmark::RegisterBenchmark("BM_FindToTheEnd", BM_FindToTheEnd, nullptr)
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_GoToTheLastLine", BM_GoToTheLastLine, nullptr)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ExpandAll", BM_ExpandAll, nullptr)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_CollapseAll", BM_CollapseAll, nullptr)
        ->Unit(benchmark::kMillisecond);
    static std::unique_ptr<LargeFile> own;
    if (const char* path = std::getenv("QUILLET_BENCH_FILE")) {
        own = std::make_unique<LargeFile>(path);
        if (own->ok) {
            const std::string name = std::string("/") + path;
            benchmark::RegisterBenchmark(("BM_FindToTheEnd" + name).c_str(), BM_FindToTheEnd,
                                         own.get())
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_GoToTheLastLine" + name).c_str(),
                                         BM_GoToTheLastLine, own.get())
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_ExpandAll" + name).c_str(), BM_ExpandAll,
                                         own.get())
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_CollapseAll" + name).c_str(), BM_CollapseAll,
                                         own.get())
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    own.reset();
    std::filesystem::remove_all(state);
    return 0;
}
