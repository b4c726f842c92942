/*
 * Works out how code is indented and where its opening braces go, from the text itself, from
 * EditorConfig settings or from a single named value. Each step starts from a layout it is given
 * and changes only what it finds an answer for, so the rest keeps its earlier value. When steps
 * are chained, the later one wins. The layout's tab flag and width together yield the string for
 * one level of indentation.
 */
#include "document/layout_style.h"

#include <editorconfig/editorconfig.h>

#include <array>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace quillet {

std::string IndentUnit(const Layout& layout)
{
    return layout.tabs ? std::string(1, '\t')
                       : std::string(static_cast<size_t>(layout.indentWidth), ' ');
}

namespace {

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The whole text must be a number from 1 to 16: "4" gives 4, while "", "4x", "0" and "17" give
// nothing.
std::optional<int> SmallNumber(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 16)
        return std::nullopt;
    return value;
}

}  // namespace

Layout DetectLayout(std::string_view text, const Layout& fallback)
{
    Layout layout = fallback;
    long tabLines = 0;
    long blankLines = 0;
    // How often the indentation of blanks grew by each step from one line of code to the next.
    std::array<long, 9> steps{};
    long attached = 0;
    long ownLine = 0;
    int previousWidth = 0;
    bool inComment = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const std::string_view trimmed = TrimBlanks(line);
        if (trimmed.empty())
            continue;
        // Lines inside block comments follow their own rules (" * " columns).
        const bool commentLine = inComment || trimmed.substr(0, 2) == "/*";
        const size_t opened = trimmed.rfind("/*");
        const size_t closed = trimmed.rfind("*/");
        if (closed != std::string_view::npos && (opened == std::string_view::npos ||
                                                 closed > opened))
            inComment = false;
        else if (opened != std::string_view::npos)
            inComment = true;
        if (commentLine || trimmed.front() == '#')
            continue;
        if (line.front() == '\t') {
            ++tabLines;
        } else if (line.front() == ' ') {
            int width = 0;
            while (static_cast<size_t>(width) < line.size() && line[width] == ' ')
                ++width;
            // A line that mixes blanks and then a tab counts for neither side and leaves
            // previousWidth alone.
            if (width < static_cast<int>(line.size()) && line[width] != '\t') {
                ++blankLines;
                // Only growth counts: widths 0, 4, 8, 4 add two steps of 4 and nothing for the way
                // back. Steps above 8 are left out, as they would fall outside the table.
                const int step = width - previousWidth;
                if (step > 0 && step < static_cast<int>(steps.size()))
                    ++steps[static_cast<size_t>(step)];
                previousWidth = width;
            }
        } else {
            // Code at the margin resets the width, so the next indented line is measured from
            // column 0.
            previousWidth = 0;
        }
        if (trimmed == "{") {
            ++ownLine;
        } else if (trimmed.back() == '{') {
            // "= {" opens an initializer, not a body.
            const std::string_view before = TrimBlanks(trimmed.substr(0, trimmed.size() - 1));
            if (!before.empty() && before.back() != '=' && before.back() != ',' &&
                before.back() != '(')
                ++attached;
        }
    }
    if (tabLines > 0 || blankLines > 0) {
        // A tie goes to blanks.
        layout.tabs = tabLines > blankLines;
        if (!layout.tabs) {
            // The most frequent step wins, and the smaller one on a tie, because the comparison is
            // strict. Steps of 1 are not considered; with no other step found, the fallback's
            // width stays.
            size_t best = 0;
            for (size_t step = 2; step < steps.size(); ++step) {
                if (steps[step] > 0 && (best == 0 || steps[step] > steps[best]))
                    best = step;
            }
            if (best != 0)
                layout.indentWidth = static_cast<int>(best);
        }
    }
    // Equal counts, also when no brace was seen, keep the fallback's choice.
    if (attached != ownLine)
        layout.attachBraces = attached > ownLine;
    return layout;
}

void ApplyEditorConfig(const std::string& path, Layout& layout)
{
    if (path.empty())
        return;
    // The library wants a full path.
    char* full = realpath(path.c_str(), nullptr);
    std::string absolute;
    if (full != nullptr) {
        absolute = full;
        std::free(full);
    } else if (!path.empty() && path.front() == '/') {
        absolute = path;
    } else {
        // Reached for a relative path that realpath could not resolve, such as a file not yet
        // created. getcwd allocates the buffer here, so it has to be freed.
        char* here = getcwd(nullptr, 0);
        if (here == nullptr)
            return;
        absolute = std::string(here) + "/" + path;
        std::free(here);
    }
    editorconfig_handle handle = editorconfig_handle_init();
    if (handle == nullptr)
        return;
    if (editorconfig_parse(absolute.c_str(), handle) == 0) {
        std::optional<std::string> style;
        std::optional<std::string> size;
        std::optional<std::string> tabWidth;
        const int count = editorconfig_handle_get_name_value_count(handle);
        for (int i = 0; i < count; ++i) {
            const char* name = nullptr;
            const char* value = nullptr;
            // The strings belong to the handle, so they are copied before it is destroyed.
            editorconfig_handle_get_name_value(handle, i, &name, &value);
            if (name == nullptr || value == nullptr)
                continue;
            if (std::strcmp(name, "indent_style") == 0)
                style = value;
            else if (std::strcmp(name, "indent_size") == 0)
                size = value;
            else if (std::strcmp(name, "tab_width") == 0)
                tabWidth = value;
        }
        if (style == "tab") {
            layout.tabs = true;
        } else if (style == "space") {
            layout.tabs = false;
        }
        // "indent_size = tab" means the width of a tab: blanks of that width, when blanks.
        if (size == "tab")
            size = tabWidth;
        // Empty when "tab" was given without a tab_width; then, as with a number out of range, the
        // width stays as it was.
        if (size) {
            if (const std::optional<int> width = SmallNumber(*size))
                layout.indentWidth = *width;
        }
    }
    editorconfig_handle_destroy(handle);
}

// Takes "tab" or a width from 1 to 16. The layout is a copy, so a refused value leaves the
// caller's untouched; "tab" keeps the old width.
std::optional<Layout> WithIndent(Layout layout, std::string_view value)
{
    if (value == "tab") {
        layout.tabs = true;
        return layout;
    }
    const std::optional<int> width = SmallNumber(value);
    if (!width)
        return std::nullopt;
    layout.tabs = false;
    layout.indentWidth = *width;
    return layout;
}

std::optional<Layout> WithBraces(Layout layout, std::string_view value)
{
    if (value == "own-line")
        layout.attachBraces = false;
    else if (value == "attach")
        layout.attachBraces = true;
    else
        return std::nullopt;
    return layout;
}

}  // namespace quillet
