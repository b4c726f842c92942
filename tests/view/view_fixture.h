#pragma once

#include "view/form1.h"

#include <string>
#include <vector>

namespace quillet::testing {

// Gives a window the start values FormCreate and the New command give, then the capacities
// and drawing area of a window of `rows` x `columns`, with the white page and the grey frame
// line that resizing draws. Nothing is drawn yet.
void PrepareView(TForm1& form, int rows, int columns);

// A rectangle of `canvas` as text, a row a string, one letter per pixel: the legend's letter
// for its colour, else '.' for white, 'K' for black and '?' for any other colour.
struct Legend {
    char letter;
    TColor color;
};
std::vector<std::string> Picture(const TCanvas& canvas, int left, int top, int width,
                                 int height, const std::vector<Legend>& legend);

}  // namespace quillet::testing
