// Remembered folds: which blocks of a file were expanded, and where the cursor was, kept in
// the user's state folder from one opening of an unchanged file to the next.

#include "app/fold_store.h"
#include "view/form1.h"

#include <algorithm>
#include <vector>

namespace quillet {

namespace {

// Every block of the tree under `root` in the order of the source, the root left out.
std::vector<Node*> Blocks(Node& root)
{
    std::vector<Node*> blocks;
    if (root.count == 0)
        return blocks;
    Node* node = root.firstSub;
    for (;;) {
        blocks.push_back(node);
        if (node->count > 0) {
            node = node->firstSub;
            continue;
        }
        while (node->parent != &root && node->next == node)
            node = node->parent;
        if (node->next == node)
            return blocks;
        node = node->next;
    }
}

int IndexOfLine(const Node& node, const StringOfNode* line)
{
    int index = 0;
    for (const StringOfNode* at = node.strings.first; at != line && at->next != at; at = at->next)
        ++index;
    return index;
}

}  // namespace

void TForm1::RememberFolds()
{
    // Only a tree that is what the file holds: unchanged since it was read or written, and
    // the file unchanged since then too.
    if (modified != 0 || !documentFile.Known() || IdentifyFile(documentFile.path) != documentFile)
        return;
    const std::string store = FoldStorePath();
    if (store.empty())
        return;
    FoldRecord record;
    record.file = documentFile;
    const std::vector<Node*> blocks = Blocks(document.root);
    record.blocks = static_cast<int>(blocks.size());
    for (int i = 0; i < record.blocks; ++i) {
        Node* node = blocks[static_cast<std::size_t>(i)];
        if (node == curNode) {
            record.cursorBlock = i;
            record.cursorLine = IndexOfLine(*node, curLine);
        }
        if (node->count > 0) {
            if (node->state == StateExpanded)
                record.expanded.push_back(record.bodies);
            ++record.bodies;
        }
    }
    record.cursorPlace = scrollCol + cursorCol - TextColumn(*curNode);
    record.screenRow = cursorRow - topRow;
    StoreFoldRecord(store, record);
}

void TForm1::RecallFolds()
{
    FoldRecord record;
    if (!documentFile.Known() || !LoadFoldRecord(FoldStorePath(), documentFile, record))
        return;
    const std::vector<Node*> blocks = Blocks(document.root);
    std::vector<Node*> bodies;
    for (Node* node : blocks) {
        if (node->count > 0)
            bodies.push_back(node);
    }
    // Another tree than the one remembered: its places name other blocks.
    if (static_cast<int>(blocks.size()) != record.blocks ||
        static_cast<int>(bodies.size()) != record.bodies)
        return;
    for (int place : record.expanded)
        SetFold(bodies[static_cast<std::size_t>(place)], StateExpanded);

    PlaceCursor(blocks[static_cast<std::size_t>(record.cursorBlock)], record.cursorLine,
                record.cursorPlace, record.screenRow);
}

void TForm1::PlaceCursor(Node* node, int lineIndex, int place, int screenRow)
{
    StringOfNode* line =
        node->strings.LineAt(std::min(lineIndex, node->strings.count - 1) + 1);
    // A cursor inside a block that is closed now stands on that block's first line.
    for (Node* ancestor = node->parent; !ancestor->IsRoot(); ancestor = ancestor->parent) {
        if (ancestor->state != StateExpanded) {
            node = ancestor;
            line = ancestor->strings.first;
        }
    }
    curNode = node;
    curLine = line;
    scrollCol = 0;
    cursorCol = std::max(0, TextColumn(*node) + place);
    if (cursorCol > colCapacity && colCapacity > 0) {
        scrollCol = cursorCol - colCapacity;
        cursorCol = colCapacity;
    }
    cursorRow = RowNumber({curNode, curLine});
    // A file named on the command line is opened before the window has been sized: the
    // rows it will show follow from its height as the first resize will find them.
    const int rows = std::max(1, rowCapacity > 0 ? rowCapacity
                                                 : (Height() - 117) / std::max(1, rowHeight));
    topRow = std::max(1, cursorRow - std::clamp(screenRow, 0, rows - 1));
    topPos = RowAt(document.root, topRow);
}

}  // namespace quillet
