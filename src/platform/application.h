#pragma once

#include "platform/form.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace quillet {

// The program as a whole: its forms, its event loop and how it reports what went wrong.
// Uses the running Qt application when there is one, else makes its own.
class TApplication {
public:
    TApplication(int& argc, char** argv);
    // Destroys the forms, the last created first, each after its FormDestroy.
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    void Initialize();

    // Makes a form of class Form, sets `reference` to it and runs its FormCreate. The first
    // form made is the main form.
    template <class Form, class Reference = Form>
    void CreateForm(Reference*& reference)
    {
        auto form = std::make_unique<Form>();
        reference = form.get();
        Adopt(std::move(form));
        reference->AfterConstruction();
    }

    TForm* MainForm() const { return mainForm; }

    // Shows the main form and handles events until it closes.
    void Run();

    // Shows what went wrong in a message box.
    void ShowException(const std::exception& error);

private:
    struct Platform;
    void Adopt(std::unique_ptr<TForm> form);

    std::unique_ptr<Platform> platform;
    std::vector<std::unique_ptr<TForm>> forms;
    TForm* mainForm = nullptr;
};

}  // namespace quillet
