#pragma once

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

}  // namespace quillet
