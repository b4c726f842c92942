#pragma once

#include <functional>
#include <string>

namespace quillet {

// The desktop's clipboard, its text in UTF-8. Where there is no display clipboard (the
// off-screen platform of the tests) an in-process one stands in, so that copying and pasting
// work the same without a screen.

std::string ClipboardText();
bool ClipboardHasText();
void SetClipboardText(const std::string& text);

// Calls `handler` whenever the clipboard's content changes, from this or another program.
// One handler; nullptr for none.
void SetClipboardHandler(std::function<void()> handler);

}  // namespace quillet
