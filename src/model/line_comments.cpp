/*
 * Puts a line comment's slashes after a line's indentation and takes them off again, leaving blank
 * lines as they are, so that UncommentedLine undoes CommentedLine exactly.
 */
#include "model/line_comments.h"

namespace quillet {

namespace {

std::size_t IndentationEnd(std::string_view text)
{
    const std::size_t end = text.find_first_not_of(" \t");
    return end == std::string_view::npos ? text.size() : end;
}

}  // namespace

bool IsBlankLine(std::string_view text)
{
    return IndentationEnd(text) == text.size();
}

bool IsCommentedLine(std::string_view text)
{
    return text.substr(IndentationEnd(text)).starts_with("//");
}

std::string CommentedLine(std::string_view text)
{
    if (IsBlankLine(text))
        return std::string(text);
    const std::size_t at = IndentationEnd(text);
    std::string result(text.substr(0, at));
    result += "// ";
    result += text.substr(at);
    return result;
}

std::string UncommentedLine(std::string_view text)
{
    if (!IsCommentedLine(text))
        return std::string(text);
    const std::size_t at = IndentationEnd(text);
    // Only one blank goes with the slashes, the one CommentedLine adds: "//  x" becomes " x",
    // keeping deeper indentation, and "//x" becomes "x".
    std::size_t rest = at + 2;
    if (rest < text.size() && text[rest] == ' ')
        ++rest;
    std::string result(text.substr(0, at));
    result += text.substr(rest);
    return result;
}

}  // namespace quillet
