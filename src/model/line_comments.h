#pragma once

#include <string>
#include <string_view>

namespace quillet {

// Edit > Toggle comment, line by line: "// " goes after a line's indentation (its leading
// blanks and tabs), and comes away again. Blank lines take no part.

// Whether `text` is blank.
bool IsBlankLine(std::string_view text);

// Whether `text` has "//" right after its indentation.
bool IsCommentedLine(std::string_view text);

// `text` with "// " after its indentation; a blank line as it is.
std::string CommentedLine(std::string_view text);

// `text` without the "//" after its indentation, and without one blank after that; a line
// without it as it is.
std::string UncommentedLine(std::string_view text);

}  // namespace quillet
