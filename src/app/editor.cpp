#include "app/editor.h"

#include "app/unit2.h"
#include "model/integrity.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/icon.h"
#include "view/form1.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

// The build passes the name that the installed desktop entry and icon carry.
#ifndef QUILLET_APP_ID
#error "QUILLET_APP_ID must name the desktop entry"
#endif

namespace quillet {

const char* ApplicationId()
{
    return QUILLET_APP_ID;
}

namespace {

// Starts `quillet [+LINE] -- file` in a process that this one never has to wait for: a child starts
// it and ends at once, so that no finished process is left for this one to reap. The "--"
// keeps a name that begins with "-" a file.
bool StartWindowProcess(const std::string& file, int line)
{
    const char* const program = "/proc/self/exe";
    std::string name = "quillet";
    std::string place = "+" + std::to_string(line);
    std::string optionsEnd = "--";
    std::string path = file;
    char* const withLine[] = {name.data(), place.data(), optionsEnd.data(), path.data(), nullptr};
    char* const withoutLine[] = {name.data(), optionsEnd.data(), path.data(), nullptr};
    char* const* arguments = line > 0 ? withLine : withoutLine;
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const pid_t window = fork();
        if (window == 0) {
            execv(program, arguments);
            _exit(127);
        }
        _exit(window < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::vector<std::string> StartOtherWindows(const std::vector<std::string>& files,
                                           const std::vector<int>& lines)
{
    std::vector<std::string> unopened;
    for (std::size_t i = 1; i < files.size(); ++i) {
        if (!StartWindowProcess(files[i], i < lines.size() ? lines[i] : 0))
            unopened.push_back(files[i]);
    }
    return unopened;
}

void ShowFatalAndAbort(const std::string& message)
{
    ShowMessage(message);
    std::abort();
}

int RunEditor(int& argc, char** argv, const std::string& fileName, const std::string& notice,
              int line)
{
    const FatalHandler previousHandler = SetFatalHandler(ShowFatalAndAbort);
    {
        TApplication Application(argc, argv);
        try {
            Application.Initialize();
            SetApplicationIcon(ApplicationId());
            Application.CreateForm<TForm1>(Form1);
            Application.CreateForm<TForm2>(Form2);
            Form1->StartCodeModel();
            if (!fileName.empty()) {
                // Shown first, so that what opening the file says comes after the file.
                Form1->Show();
                if (!Form1->OpenFile(fileName) && line > 0)
                    Form1->GoToLine(line);
            } else {
                // What an editor that ended without saving left of new documents.
                Form1->Show();
                Form1->OfferLeftCopies();
            }
            if (!notice.empty()) {
                // Over the window, so that it is clear which program speaks.
                Form1->Show();
                ShowMessage(notice);
            }
            Application.Run();
        } catch (const std::exception& error) {
            Application.ShowException(error);
        } catch (...) {
            Application.ShowException(std::runtime_error(""));
        }
    }
    // The application has destroyed both windows.
    Form1 = nullptr;
    Form2 = nullptr;
    SetFatalHandler(previousHandler);
    return 0;
}

}  // namespace quillet
