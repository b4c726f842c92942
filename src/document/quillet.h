#pragma once

#include "document/kept_layout.h"
#include "document/layout_style.h"
#include "model/encoding.h"
#include "model/line_text.h"
#include "model/node.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace quillet {

// Shows a message to the user. The document knows no window: the application installs one
// that shows a message box; the default writes to standard error.
using MessageFunction = std::function<void(const std::string& message)>;

// Takes the next piece of a document's source text; false stops the writing.
using SourceSink = std::function<bool(std::string_view piece)>;

// The one source file the editor holds: a tree of blocks under a root of level 0, whose single
// line is the document's display name. The root always has at least one sub-node.
class Quillet {
public:
    // The tree; its sub-nodes are the top-level blocks. It lives where blocks live, so that
    // links to it are as small as any (tree_memory.h).
    Node& root;
    Node* workNode = nullptr;    // the loader's block and the writer's walking position
    bool crLfLineEnds = false;   // the file's first line end was CR LF; lines are written so
    Encoding encoding = Encoding::Utf8;  // how the lines' bytes are characters; new: UTF-8
    bool byteOrderMark = false;  // the UTF-8 file began with a byte-order mark; written back
    MessageFunction showMessage; // how the document reports a file that fails it
    std::string_view loadedText; // the bytes that the last load read, kept in the storage
    Layout layout;               // how saving lays out the blocks: canonical by default
    // Saving copies every line of the file that no edit touched and writes the rest in the
    // file's own layout (keptStyle), instead of writing all of it in `layout`.
    bool keepLayout = false;
    // Whether loading notes where each block stood in the file, which keepLayout needs; a
    // document that is only formatted does without, which saves a tenth of the time.
    bool remembersLayout = true;
    Layout keptStyle;            // the layout of what keepLayout writes anew; see DetectStyle
    // Asked by SaveToFile once the new text is written and synced, right before it replaces
    // the file: false leaves the file as it is and the save fails without a message.
    std::function<bool()> beforeReplace;

    Quillet();
    ~Quillet();
    Quillet(const Quillet&) = delete;
    Quillet& operator=(const Quillet&) = delete;

    // Replaces the tree with the analysed lines of the file. True when the file cannot be
    // read; then the document is as it was. The analysis takes each statement's indentation
    // out of its lines, as the writer indents from the tree. The bytes decide the encoding:
    // valid UTF-8 (after a byte-order mark, which is kept aside) makes a UTF-8 document,
    // anything else a Windows-1251 one. textEncoding follows.
    bool LoadFromFile(const std::string& fileName);

    // Replaces the tree with the analysed lines of `bytes`, the whole content of a file.
    void LoadFromBytes(std::string_view bytes);

    // What the storage of the lines' characters holds, in bytes.
    size_t StorageBytes() const;
    // Frees that storage, and with it loadedText. Only once no line shows it any more: the
    // tree has been cleared and nothing else keeps lines of it.
    void ReleaseStorage();

    // The tree as source text, exactly the bytes that SaveToFile writes.
    std::string SourceText();

    // Hands SourceText() to `sink` in pieces, in order, without holding all of it. False
    // when the sink stopped it.
    bool WriteSource(const SourceSink& sink);

    // The sibling blocks from `first` to `last` with their sub-blocks, as saving writes them,
    // indented as if `first` were a top-level block, each line ended by LF.
    std::string BlocksText(Node& first, Node& last);

    // Analyses `bytes` as opening a file analyses it, into the sub-nodes of a new tree of its
    // own (its top is a level-0 node), whose lines keep their characters in the document's
    // storage: its blocks can be moved into the document. Not an edit: nothing is recorded.
    std::unique_ptr<Node> AnalyseText(std::string_view bytes);

    // Writes SourceText() to the file without ever leaving it half written: a temporary file
    // beside it is written, synced and renamed over it. True when it failed; then the file is
    // as it was and a message with the reason has been shown.
    bool SaveToFile(const std::string& fileName);

    // Sets keptStyle to the layout of the file as read, where `path`'s .editorconfig files do
    // not say otherwise. Without it, saving detects the layout from the text alone.
    void DetectStyle(const std::string& path);

    // Whether saving copies lines of the file as read: keepLayout is on and the document
    // was read from a file.
    bool KeepsLayout() const { return keepLayout && kept.Built(); }
    // Where the lines of the tree stand in the file as saving writes it while it keeps the
    // layout, for the numbers the user sees (a compiler's line number leads to its line):
    // the number of `line` (from 1); the line that line `number` names (for a line that
    // holds no line of the tree, the one before it); the number of lines. Each walks the
    // whole tree, as saving does.
    int KeptLineNumber(const StringOfNode& line);
    std::pair<Node*, StringOfNode*> KeptLineAt(int number);
    int KeptLineCount();

    // What the last save that kept the layout did.
    const KeptLayout& KeptLayoutOfLastSave() const { return kept; }

    // The bytes that the document keeps for its lines' characters: the file it read, and what
    // the analysis made anew while it read it.
    size_t TextBytes() const;

private:
    // `bytes`, the whole file, lie in `incoming`, which becomes the storage.
    void Load(std::unique_ptr<TextArena> incoming, char* bytes, size_t size);
    bool WriteBlocks(Node& first, Node& last, const char* lineEnd, const SourceSink& sink);
    // The writer of what saving writes anew while it keeps the layout.
    TreeWriter KeptWriter();

    // The bytes of the file read last, which its lines show where they lie, and the
    // characters the analysis made anew while it read them.
    std::unique_ptr<TextArena> store;
    // Where the blocks of the file as read lie in its lines.
    KeptLayout kept;
    bool styleDetected = false;  // keptStyle is that of the file read last
};

}  // namespace quillet
