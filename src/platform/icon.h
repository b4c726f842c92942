#pragma once

#include <string>

namespace quillet {

// Gives every window of the program the icon `name`: the pictures of it that are built into
// the program (resources named :/icons/SIZE/NAME.png, one per size), so that the window shows
// the same icon wherever the program runs from. Also tells the window system that the
// desktop entry NAME.desktop belongs to the program, which is how Wayland desktops find its
// icon and name. Returns false when the program holds no picture of that name.
bool SetApplicationIcon(const std::string& name);

}  // namespace quillet
