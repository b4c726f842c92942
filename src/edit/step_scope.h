#pragma once

// The edit commands' shared recording of one step of the history.

#include "view/form1.h"

#include <exception>

namespace quillet {

// One editing key or command as one step of the history: it records from the first change on, and at
// the end joins or keeps the step. A key that changed nothing but trailing blanks says so.
class TForm1::StepScope {
public:
    StepScope(TForm1& form, EditKind kind, char typed = 0)
        : form(form), kind(kind), line(form.curLine), typed(typed)
    {
        form.history.Begin(form.CursorHere());
    }
    ~StepScope()
    {
        if (std::uncaught_exceptions() > unwinding) {
            form.history.Abandon();
            return;
        }
        form.history.End(form.CursorHere(), edited, kind, line, typed);
        form.UpdateEditMenu();
    }
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;

    void EditedNothing() { edited = false; }

private:
    TForm1& form;
    EditKind kind;
    const StringOfNode* line;
    char typed;
    bool edited = true;
    int unwinding = std::uncaught_exceptions();
};

}  // namespace quillet
