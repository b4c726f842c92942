/*
 * Builds a small window from four labels that are the form's own members, each passed through one
 * helper that gives it the same font.
 */
#include "app/unit2.h"

namespace quillet {

namespace {

void PlaceLabel(TForm& form, TLabel& label, int left, int top, const char* caption)
{
    TFont font;
    font.Name = "MS Sans Serif";
    font.Height = -13;
    label.SetFont(font);
    label.SetCaption(caption);
    label.SetBounds(left, top, 0, 0);
    label.SetParent(&form);
}

}  // namespace

TForm2::TForm2() : TForm(285, 160)
{
    SetCaption("About ...");
    SetBorderIcons(biSystemMenu);
    SetColor(clBtnFace);
    // Repeats the 285 by 160 given to the base constructor; change both together.
    SetBounds(252, 181, 285, 160);
    PlaceLabel(*this, Label1, 16, 16, "Program: Quillet ");
    PlaceLabel(*this, Label2, 72, 40, "Version 0.1 (build 28.07.04)");
    PlaceLabel(*this, Label3, 16, 80, "Written by the Quillet developers");
    PlaceLabel(*this, Label4, 72, 104, "");
}

}  // namespace quillet
