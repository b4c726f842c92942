#pragma once

#include "document/tree_writer.h"
#include "model/node.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillet {

// Where the blocks of a file as it was read lie in its lines, and what they held then, so
// that saving can copy every line that no edit touched and write only the rest anew.
//
// The tree is not told of edits: at saving, each block is compared with what it held when the
// file was read (its lines, level and body). So a block that an edit changed and undo or
// retyping put back is untouched again, and the tree stays as lean as it is.
class KeptLayout {
public:
    // Learns where each block of `root`'s tree lies in `text`, the file just read and
    // analysed (`skip`: the bytes of a byte-order mark before what was analysed).
    void Build(const Node& root, std::string_view text, size_t skip);
    void Clear();
    bool Built() const { return built; }

    // Writes the tree: the pieces (a block's lines with its opening brace, a closing brace)
    // that hold what they held when read, where they stood, as the file's own lines; the
    // others with `writer`. Hands the text to `sink` in pieces; false when it stopped.
    bool Write(Node& root, TreeWriter& writer,
               const std::function<bool(std::string_view)>& sink);

    // Calls `visit` with each line of the tree, in order, and the number of the line of the
    // file that Write would write it on (from 1), until `visit` returns false. Returns the
    // number of lines Write would write, the empty line after a final line end counted as
    // one; 0 when stopped.
    int Measure(Node& root, TreeWriter& writer,
                const std::function<bool(const Node&, const StringOfNode&, int)>& visit);

    // How many pieces the last Write wrote anew, and how many of the file's lines it copied.
    size_t PiecesWrittenAnew() const { return writtenAnew; }
    size_t LinesCopied() const { return linesCopied; }
    // Whether the lines of the file were all placed (otherwise the part from where placing
    // failed is copied or written anew as a whole).
    bool AllPlaced() const { return placedAll; }

private:
    struct Piece {
        std::uint32_t first;  // the first and the last line of the file that it holds
        std::uint32_t last;
    };
    struct Entry {
        const Node* node;
        std::uint64_t headHash;  // the block's lines, level and body, as read
        Piece head;              // its lines and its opening brace
        Piece close;             // its closing brace, with the ";" after it
        std::uint32_t headOrder;  // the places of the two pieces in the walk over the tree
        std::uint32_t closeOrder;
        int level;
        bool hadBody;
        bool closedBare;
    };

    // What saving the tree as it stands copies.
    struct Plan {
        std::vector<char> copied;          // for each piece number: copied
        std::vector<std::int64_t> visits;  // the piece of each visit of the walk; -1: none
        std::vector<char> dirty;           // for each line of the file: not copied
    };
    Plan MakePlan(Node& root);
    // Piece numbers: 2 × entry for a head, + 1 for a closing brace.
    const Piece& PieceOf(std::int64_t number) const;

    // The entry of `node`, or -1; `guess` is where it would be when the tree is unchanged.
    std::int64_t Find(const Node* node, size_t guess);

    std::string_view text;           // the file as read, from its first line on
    std::vector<size_t> lineStarts;  // where each line of `text` starts; one more at the end
    std::vector<Entry> entries;      // in the order of the tree as read
    std::unordered_map<const Node*, std::uint32_t> index;  // made at the first save
    bool built = false;
    bool placedAll = true;
    size_t writtenAnew = 0;
    size_t linesCopied = 0;
};

// The hash of what a block holds that saving writes from it: its lines, level and body.
std::uint64_t HeadHash(const Node& node);

}  // namespace quillet
