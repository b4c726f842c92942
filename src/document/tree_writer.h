#pragma once

#include "document/layout_style.h"
#include "model/node.h"

#include <functional>
#include <string>
#include <string_view>

namespace quillet {

// Writes blocks as source text in a layout: a block's own lines indented by its depth, and
// the braces of its body. The walk over the tree is the caller's; this writes one piece at a
// time, so that a writer that copies some pieces from the file as read can write the others.
class TreeWriter {
public:
    // `baseLevel`: the level written without indentation. `documentEnd`: the last top-level
    // block of the document, whose final empty line stands for the file's last line end;
    // nullptr when the text written is not a whole document.
    TreeWriter(const Layout& layout, std::string_view lineEnd, int baseLevel,
               const Node* documentEnd);

    // Text is handed out in pieces of about this size.
    static constexpr size_t PieceSize = 1 << 20;

    // The node's own lines and, when it has a body, the body's opening brace. `handOut` is
    // called when `out` has grown to PieceSize within the block; false from it stops the
    // writing and is returned.
    bool Head(const Node& node, std::string& out, const std::function<bool()>& handOut = {});
    // The closing brace of the node's body. `following`: the sibling written right after it,
    // nullptr when none is; with braces attached, "else" and a do's "while" follow the brace
    // on its line.
    void Close(const Node& node, const Node* following, std::string& out);
    // Ends the line of a closing brace that waits for what follows it, when what follows is
    // not written by Head (it is copied, or there is nothing).
    void Settle(std::string& out);

    std::string_view LineEnd() const { return lineEnd; }

private:
    void Indent(const Node& node, std::string& out) const;

    Layout layout;
    // The canonical layout indents empty lines too, as it always did; the others write them
    // empty.
    bool canonical;
    std::string lineEnd;
    int baseLevel;
    const Node* documentEnd;
    std::string indentation;    // the indentation of the deepest level indented
    size_t unitSize;
    bool cuddled = false;       // a "} " waits for the next head's first line
};

}  // namespace quillet
