// Finding and folding in a 250,000-line file, with the blocks opened and the window redrawn:
// Find from the start to a text on the last line and Go to line to the last line should take
// under 100 ms, Expand All under 200 ms, Replace All of over 10,000 matches well under a
// second. The file is opened as File > Open opens it, every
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
// file's last line "int needle_at_the_end;". With `utf8`, every function's comment holds
// characters of two and three bytes, and the last line ends in "/* Конец */".
std::string MakeSource(int lines, bool utf8 = false)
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
        const std::string number = std::to_string(unit);
        line(utf8 ? "/* \u00C9tape " + number + " \u2014 \u0448\u0430\u0433 " + number +
                        ", \u4E2D\u6587. */"
                  : "/* Step " + number + " of the work. */");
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
    line(utf8 ? "int needle_at_the_end; /* \u041A\u043E\u043D\u0435\u0446 */"
              : "int needle_at_the_end;");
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

LargeFile& Made(bool utf8)
{
    const auto make = [](bool beyondAscii) {
        const std::string path = "/tmp/quillet_find_bench.c";
        std::ofstream(path, std::ios::binary) << MakeSource(250000, beyondAscii);
        auto* made = new LargeFile(path);
        std::remove(path.c_str());
        return made;
    };
    if (utf8) {
        static LargeFile* file = make(true);
        return *file;
    }
    static LargeFile* file = make(false);
    return *file;
}

LargeFile& Generated()
{
    return Made(false);
}

// Find from the first row to a text on the file's last line (argument 0), or inside the
// collapsed blocks of the last function (1): the whole file is searched, the blocks around
// the match are opened, the window scrolls and redraws. Argument 2 searches the UTF-8 file,
// every function of which has characters beyond ASCII, for "КОНЕЦ" on its last line with
// case folded, letter by letter; 3 the ASCII file for "NEEDLE_AT_THE_END" with case folded.
void BM_FindToTheEnd(benchmark::State& state, LargeFile* own)
{
    const int kind = own != nullptr ? 0 : static_cast<int>(state.range(0));
    LargeFile& file = own != nullptr ? *own : Made(kind == 2);
    const char* const needles[] = {"needle_at_the_end", "needle_inside",
                                   "\u041A\u041E\u041D\u0415\u0426", "NEEDLE_AT_THE_END"};
    const std::string needle = own != nullptr ? file.lastText : needles[kind];
    const bool matchCase = kind < 2;
    for (auto _ : state) {
        state.PauseTiming();
        file.Fold();
        state.ResumeTiming();
        if (!file.form.FindText(needle, {matchCase, false}, true)) {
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

// Replace All of "total--;" (once in every function, some 14,700 times, all inside collapsed
// bodies) by "total -= 1;", with the re-analysis of every changed block, the history's step
// and the redraw; Undo puts the file back between runs.
void BM_ReplaceAll(benchmark::State& state)
{
    LargeFile& file = Generated();
    file.form.FindBar1.SetText("total--;");
    file.form.FindBar1.SetReplaceText("total -= 1;");
    file.form.FindBar1.SetMatchCase(true);
    for (auto _ : state) {
        state.PauseTiming();
        file.Fold();
        state.ResumeTiming();
        file.form.ReplaceAll1Click();
        state.PauseTiming();
        if (file.form.statusMessage.rfind("Replaced ", 0) != 0) {
            state.SkipWithError(file.form.statusMessage.c_str());
            return;
        }
        state.counters["replaced"] = std::stod(file.form.statusMessage.substr(9));
        file.form.Undo1Click();
        state.ResumeTiming();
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
    // Opening files reads the remembered folds and notes the recent files: never the user's own.
    std::string state = (std::filesystem::temp_directory_path() / "quillet-bench-XXXXXX").string();
    if (mkdtemp(state.data()) == nullptr)
        return 1;
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    setenv("XDG_CONFIG_HOME", state.c_str(), 1);
    QApplication application(argc, argv);
    benchmark::RegisterBenchmark("BM_FindToTheEnd", BM_FindToTheEnd, nullptr)
        ->Arg(0)
        ->Arg(1)
        ->Arg(2)
        ->Arg(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_GoToTheLastLine", BM_GoToTheLastLine, nullptr)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ExpandAll", BM_ExpandAll, nullptr)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_CollapseAll", BM_CollapseAll, nullptr)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ReplaceAll", BM_ReplaceAll)->Unit(benchmark::kMillisecond);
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
