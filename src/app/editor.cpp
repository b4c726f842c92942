#include "app/editor.h"

#include "app/unit2.h"
#include "model/integrity.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/icon.h"
#include "view/form1.h"

#include <cstdlib>
#include <stdexcept>

// The build passes the name that the installed desktop entry and icon carry.
#ifndef QUILLET_APP_ID
#error "QUILLET_APP_ID must name the desktop entry"
#endif

namespace quillet {

const char* ApplicationId()
{
    return QUILLET_APP_ID;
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
