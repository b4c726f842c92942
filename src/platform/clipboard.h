#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quillet {

// The desktop's clipboard, its text in UTF-8. Where there is no display clipboard (the
// off-screen platform of the tests) an in-process one stands in, so that copying and pasting
// work the same without a screen.

// The clipboard's text as the program that put it there gave it, meant as UTF-8: it may be
// no valid UTF-8, which the caller finds and refuses. Null when the desktop only gives the
// text decoded and the decoding replaced bytes that were no UTF-8 (U+FFFD is all that is
// left of them); the program's own text is taken as it is.
std::optional<std::string> ClipboardText();
bool ClipboardHasText();
void SetClipboardText(const std::string& text);

// Calls `handler` whenever the clipboard's content changes, from this or another program.
// One handler; nullptr for none.
void SetClipboardHandler(std::function<void()> handler);

}  // namespace quillet
