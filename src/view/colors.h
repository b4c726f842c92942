#pragma once

#include "model/syntax_colours.h"
#include "platform/graphics.h"

namespace quillet {

// A block's colour index (Node::colorIndex) as a colour. Indices 1 to 48 form 12 groups of
// four shades; any other index, 0 included, is black.
TColor IndexColor(int colorIndex);

// The darker shade of the same group, for a folder's outline: two steps below the colour.
// Black outside 1 to 48.
TColor IndexDarkColor(int colorIndex);

// The dotted line above every block.
constexpr TColor SeparatorColor = 0xE0E0E0;

// The background of the rows of selected blocks: light enough for text, guides and markers.
constexpr TColor SelectionColor = 0xFCE8D4;

// The background of a found match: light yellow.
constexpr TColor FoundMatchColor = 0x80FFFF;

// Text in syntax colours (View > Syntax Colours): dark enough to read on white and on the
// highlights, and of shades that the markers do not take (their purples, teals, olives and
// dark reds), so that a word never reads as part of a marker or a guide. Plain text keeps
// the font's own colour.
constexpr TColor KeywordColor = RGB(0, 0, 192);      // blue
constexpr TColor LiteralColor = RGB(192, 0, 96);     // crimson
constexpr TColor NumberColor = RGB(184, 80, 0);      // orange brown
constexpr TColor CommentColor = RGB(0, 128, 0);      // green
constexpr TColor DirectiveColor = RGB(128, 64, 224);  // violet

// The colour of text of the class.
TColor SyntaxColor(SyntaxClass syntaxClass);

}  // namespace quillet
