#include "platform/application.h"

#include "platform/dialogs.h"

#include <QApplication>

namespace quillet {

struct TApplication::Platform {
    std::unique_ptr<QApplication> own;
};

TApplication::TApplication(int& argc, char** argv) : platform(std::make_unique<Platform>())
{
    if (QCoreApplication::instance() == nullptr)
        platform->own = std::make_unique<QApplication>(argc, argv);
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
