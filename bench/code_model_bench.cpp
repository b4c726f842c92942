// The code model while it works: a key with its redraw at 250,000 lines must cost what it
// costs without clangd (under 16 ms), and the time from a typed error to its sign on a
// 2,000-line file, clangd's parse and the pause before the text is sent included, is reported.
//
// Both need clangd; without it they are skipped with a message.

#include "app/code_model.h"
#include "model/rows.h"
#include "platform/server_process.h"
#include "view/form1.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace quillet {
namespace {

// C++ of at least `lines` lines: small functions of simple statements.
std::string MakeSource(int lines)
{
    std::string text = "int total = 0;\n";
    int count = 1;
    for (int unit = 0; count < lines; ++unit) {
        const std::string name = "step" + std::to_string(unit);
        text += "void " + name + "(int i)\n{\n    total += i * 2;\n    total -= i;\n}\n";
        count += 5;
    }
    return text + "int main()\n{\n    return total;\n}\n";
}

// A window on a file of `lines` lines with every block open, talking to clangd or not.
struct Session {
    Session(int lines, bool withClangd)
    {
        path = "/tmp/quillet_code_model_bench_" + std::to_string(lines) + ".cpp";
        std::ofstream(path, std::ios::binary) << MakeSource(lines);
        form.AfterConstruction();
        if (withClangd)
            form.StartCodeModel();
        form.OpenFile(path);
        form.ExpandAll1Click();
        form.SetBounds(form.Left(), form.Top(), 196 * 8 + 30, 60 * 18 + 117);
    }
    ~Session() { std::remove(path.c_str()); }

    // Puts the cursor at the start of the first "total += i * 2;" at or after `row`.
    void PlaceAtStatement(int row)
    {
        LinePos pos = RowAt(form.document.root, row);
        for (; !pos.IsNull(); pos = NextRow(pos), ++row) {
            if (pos.line->text.view() == "total += i * 2;")
                break;
        }
        form.GoToLine(form.SourceLineNumber(pos));
    }

    // Lets the event loop run until `done` holds or `seconds` have passed; false on time-out.
    template <typename Condition>
    bool WaitFor(Condition done, int seconds)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > seconds * 1000)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    std::string path;
    TForm1 form;
};

// Argument 0: the window alone; 1: with clangd at work on the file.
void BM_KeyWithRedrawAt250000Lines(benchmark::State& state)
{
    const bool withClangd = state.range(0) == 1;
    if (withClangd && FindProgram("clangd").empty()) {
        state.SkipWithError("clangd is not installed");
        return;
    }
    static std::unique_ptr<Session> sessions[2];
    std::unique_ptr<Session>& session = sessions[withClangd ? 1 : 0];
    if (!session)
        session = std::make_unique<Session>(250000, withClangd);
    TForm1& form = session->form;
    session->PlaceAtStatement(125000);
    for (auto _ : state) {
        char typed = 'z';
        form.FormKeyPress(typed);
        state.PauseTiming();
        std::uint16_t back = 8;
        form.FormKeyDown(back, 0);
        // What clangd said meanwhile is read, and the changes go out, between keys.
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KeyWithRedrawAt250000Lines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The pause after typing: the whole text, as Save writes it, goes to clangd from the window's
// thread, once per pause, never once per key. Timed: the longest the window is busy with one
// turn of its event loop in the pause, which is how long a key pressed then waits.
void BM_LongestTurnInThePauseAt250000Lines(benchmark::State& state)
{
    if (FindProgram("clangd").empty()) {
        state.SkipWithError("clangd is not installed");
        return;
    }
    static Session session(250000, true);
    TForm1& form = session.form;
    session.PlaceAtStatement(125000);
    for (auto _ : state) {
        char typed = 'z';
        form.FormKeyPress(typed);
        std::uint16_t back = 8;
        form.FormKeyDown(back, 0);
        qint64 longest = 0;
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < CodeModel::ChangeDelay + 200) {
            QElapsedTimer turn;
            turn.start();
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            longest = std::max(longest, turn.nsecsElapsed());
        }
        state.SetIterationTime(static_cast<double>(longest) / 1e9);
    }
}
BENCHMARK(BM_LongestTurnInThePauseAt250000Lines)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// From the key that makes a name undeclared to the sign on its row.
void BM_TypedErrorToItsMarkAt2000Lines(benchmark::State& state)
{
    if (FindProgram("clangd").empty()) {
        state.SkipWithError("clangd is not installed");
        return;
    }
    Session session(2000, true);
    TForm1& form = session.form;
    if (!session.WaitFor([&] { return form.codeModel->Unavailable().empty(); }, 30)) {
        state.SkipWithError("clangd did not start");
        return;
    }
    for (auto _ : state) {
        session.PlaceAtStatement(1000);
        QElapsedTimer clock;
        clock.start();
        char typed = 'z';
        form.FormKeyPress(typed);  // "ztotal" is declared nowhere
        if (!session.WaitFor([&] { return !form.problemMarks.empty(); }, 60)) {
            state.SkipWithError("no mark came within a minute");
            return;
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        std::uint16_t back = 8;
        form.FormKeyDown(back, 0);
        session.WaitFor([&] { return form.problemMarks.empty(); }, 60);
    }
}
BENCHMARK(BM_TypedErrorToItsMarkAt2000Lines)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillet

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
