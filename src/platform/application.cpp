#include "platform/application.h"

#include "platform/dialogs.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace quillet {

namespace {

QtMessageHandler previousHandler = nullptr;

// Qt ends the program with abort() when no window system can be reached, as when the X server
// is gone or not there yet: "Aborted" and a core dump, with the reason easily lost. While the
// application is being made, the reason is said in plain words and the program ends with an
// error code instead.
void StartUpMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "quillet: cannot open a window: %s\n", qPrintable(message));
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (previousHandler != nullptr)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

struct TApplication::Platform {
    std::unique_ptr<QApplication> own;
};

TApplication::TApplication(int& argc, char** argv) : platform(std::make_unique<Platform>())
{
    if (QCoreApplication::instance() == nullptr) {
        previousHandler = qInstallMessageHandler(StartUpMessage);
        platform->own = std::make_unique<QApplication>(argc, argv);
        qInstallMessageHandler(previousHandler);
    }
}

TApplication::~TApplication()
{
    while (!forms.empty()) {
        forms.back()->BeforeDestruction();
        forms.pop_back();
    }
}

void TApplication::Initialize()
{
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    // The application ends when its main form closes, even with another form still open.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TApplication::Adopt(std::unique_ptr<TForm> form)
{
    if (mainForm == nullptr) {
        mainForm = form.get();
        mainForm->SetCloseHandler([] { QCoreApplication::exit(0); });
    }
    forms.push_back(std::move(form));
}

void TApplication::Run()
{
    if (mainForm == nullptr)
        return;
    mainForm->Show();
    QApplication::exec();
}

void TApplication::ShowException(const std::exception& error)
{
    ShowMessage(error.what());
}

}  // namespace quillet
