/*
 * Brings a form into a known state for a test and turns a drawn canvas into text that can be
 * compared. ShowTree fills, checks and sizes the form, taking the outer size from the two formulas
 * for columns and rows. Picture then reads a canvas pixel by pixel.
 */
#include "view_fixture.h"

#include "model/tree_check.h"
#include "support/tree_text.h"

#include <gtest/gtest.h>

namespace quillet::testing {

int WindowWidth(int columns)
{
    return columns * 8 + 30;
}

int WindowHeight(int rows)
{
    return rows * 18 + 117;
}

void ShowTree(TForm1& form, const std::string& text, int rows, int columns)
{
    form.AfterConstruction();
    BuildTree(form.document.root, text);
    // A broken tree fails the test but does not stop it, so the form is still reset and drawn.
    const std::string broken = CheckTree(form.document.root);
    if (!broken.empty())
        ADD_FAILURE() << "the tree to show is broken: " << broken;
    form.ResetView();
    form.SetBounds(form.Left(), form.Top(), WindowWidth(columns), WindowHeight(rows));
}

std::vector<std::string> Picture(const TCanvas& canvas, int left, int top, int width,
                                 int height, const std::vector<Legend>& legend)
{
    std::vector<std::string> rows;
    for (int y = top; y < top + height; ++y) {
        std::string row;
        for (int x = left; x < left + width; ++x) {
            TColor color = canvas.Pixels(x, y);
            char letter = '?';
            // The first matching entry wins if the legend lists a colour twice.
            for (const Legend& entry : legend) {
                if (entry.color == color) {
                    letter = entry.letter;
                    break;
                }
            }
            if (letter == '?' && color == clWhite)
                letter = '.';
            else if (letter == '?' && color == clBlack)
                letter = 'K';
            row += letter;
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace quillet::testing
