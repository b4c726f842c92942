#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet {

// How the writer lays out what it writes anew: the indentation of a level and where a body's
// braces go. The defaults are Quillet's canonical layout.
struct Layout {
    bool tabs = false;          // a tab per level instead of blanks
    int indentWidth = 4;        // blanks per level, when not tabs
    bool attachBraces = false;  // "{" at the end of the header line, "} else {" cuddled

    bool operator==(const Layout&) const = default;
};

// The indentation of one level.
std::string IndentUnit(const Layout& layout);

// The layout a file's own text follows: tabs or the most common step of blanks, and braces
// at the ends of header lines or on lines of their own, by majority. What the text does not
// show (no indented line, no brace) stays as in `fallback`.
Layout DetectLayout(std::string_view text, const Layout& fallback = {});

// Applies what the .editorconfig files above `path` say of the file's indent_style and
// indent_size (read with the EditorConfig core library). Nothing when they say nothing or
// cannot be read.
void ApplyEditorConfig(const std::string& path, Layout& layout);

// The values of --indent and --braces, and of the settings of the same names: "tab" or a
// number of blanks from 1 to 16; "own-line" or "attach". Nothing for any other value.
std::optional<Layout> WithIndent(Layout layout, std::string_view value);
std::optional<Layout> WithBraces(Layout layout, std::string_view value);

}  // namespace quillet
