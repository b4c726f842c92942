#pragma once

#include "platform/form.h"
#include "platform/label.h"

namespace quillet {

// The About window: the program's name, its version, who wrote it and where to find it.
// Created hidden; the Help menu shows it, its close box and any press on the main window
// hide it again.
class TForm2 : public TForm {
public:
    TForm2();

    TLabel Label1;  // the program's name
    TLabel Label2;  // its version
    TLabel Label3;  // the authors
    TLabel Label4;  // where to reach them
};

}  // namespace quillet
