// Opening a file in the editor window as File > Open does (load, then draw), then dragging the
// scroll bar to the end and drawing there, for the files named in QUILLET_BENCH_FILES
// (separated by spaces), for example the ones that scripts/hostile-files.sh writes. Peak
// memory is the process's: run one file per process to read it for that file.

#include "model/rows.h"
#include "platform/dialogs.h"
#include "model/tree_memory.h"
#include "platform/form_window.h"
#include "view/form1.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

namespace quillet {
namespace {

// A message (a file that saving would change, say) is printed instead of waiting for a click.
class PrintedDialogs : public Dialogs {
public:
    int MessageDlg(const std::string& text, TMsgDlgType, TMsgDlgButtons, int) override
    {
        ShowMessage(text);
        return mrCancel;
    }
    void ShowMessage(const std::string& text) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    bool ExecuteOpen(TOpenDialog&) override { return false; }
    bool ExecuteSave(TSaveDialog&) override { return false; }
};

double PeakMegabytes()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void OpenAndScrollToTheEnd(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        auto form = std::make_unique<TForm1>();
        form->AfterConstruction();
        form->SetBounds(form->Left(), form->Top(), 1024, 768);
        if (form->OpenFile(path)) {
            state.SkipWithError(("can't open " + path).c_str());
            return;
        }
        form->ScrollBar1.Scroll(TScrollCode::scBottom, form->ScrollBar1.Max());
        benchmark::DoNotOptimize(form->topRow);
        state.counters["rows"] = CountRows(form->document.root);
        state.counters["peak_MB"] = PeakMegabytes();
        state.counters["tree_MB"] = static_cast<double>(tree_memory::BytesHandedOut()) / 1048576;
        state.counters["slots"] = static_cast<double>(tree_memory::SlotsInUse());
        state.counters["text_MB"] =
            static_cast<double>(form->document.TextBytes()) / 1048576;
        // Closing the window frees the tree, as part of what opening a file costs.
    }
}

}  // namespace
}  // namespace quillet

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    quillet::PrintedDialogs dialogs;
    quillet::InstallDialogs(&dialogs);
    std::istringstream files(qEnvironmentVariable("QUILLET_BENCH_FILES").toStdString());
    for (std::string path; files >> path;) {
        benchmark::RegisterBenchmark(("OpenAndScrollToTheEnd/" + path).c_str(),
                                     quillet::OpenAndScrollToTheEnd, path)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
