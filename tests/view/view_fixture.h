#pragma once

#include "view/form1.h"

#include <string>
#include <vector>

namespace quillet::testing {

// Makes `form` what the program makes of its main window: FormCreate, with its New command.
// Then the document holds the blocks `text` describes (tree_text.h), the view stands at its
// start and the window is resized to `rows` x `columns` through FormResize, which draws.
void ShowTree(TForm1& form, const std::string& text, int rows, int columns);

// The outer size of a window with room for `rows` x `columns`.
int WindowWidth(int columns);
int WindowHeight(int rows);

// A rectangle of `canvas` as text, a row a string, one letter per pixel: the legend's letter
// for its colour, else '.' for white, 'K' for black and '?' for any other colour.
struct Legend {
    char letter;
    TColor color;
};
std::vector<std::string> Picture(const TCanvas& canvas, int left, int top, int width,
                                 int height, const std::vector<Legend>& legend);

}  // namespace quillet::testing
