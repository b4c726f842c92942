#pragma once

#include "model/line_text.h"
#include "model/node.h"
#include "model/tree_journal.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace quillet {

struct StringOfNode;
class Node;

// Where the cursor stands: a row (a block and one of its lines) and its absolute column.
struct CursorPlace {
    Node* node = nullptr;
    StringOfNode* line = nullptr;
    int column = 0;
};

// What a step did, for joining typed characters and runs of deletions into one step.
enum class EditKind : std::uint8_t { Other, Typing, Delete, Backspace };

// The steps that can be taken back and made again.
//
// A step is recorded while the edit runs: the tree reports every change of its shape to the
// history (it is the tree's journal), each with what is needed to make it again and take it
// back, and every line and block that the edit takes out of the tree is kept instead of
// destroyed. The first time a step changes a line's text or a block's state, kind or closer,
// the history keeps the old value. Undo takes the changes of shape back in reverse order and
// then exchanges the kept values with the current ones, so that the very same objects are back
// where they were, with their text; Redo makes the changes again and exchanges the values once
// more. Both cost what the step changed, never the size of the document.
//
// Folds opened or closed between steps belong to the state after the step before them: undo
// closes or opens them again. Trailing blanks that a key takes away without editing anything
// else belong to the next step.
class EditHistory : private TreeJournal, private TextWatcher {
public:
    EditHistory();
    ~EditHistory() override;
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    // Starts recording a step; the cursor stands at `before`.
    void Begin(const CursorPlace& before);
    bool Recording() const { return recording != nullptr; }
    // Ends the recording with the cursor at `after`. `edited` is false for a key that changed
    // nothing but trailing blanks, which then wait for the next step. A typed character
    // (`kind` Typing, the character `typed`) joins the step before when that step typed on
    // the same `line` and nothing broke the run; so do runs of Delete or of Backspace within
    // one line. Returns whether a step was recorded.
    bool End(const CursorPlace& after, bool edited, EditKind kind, const StringOfNode* line,
             char typed = 0);

    // Stops recording without keeping anything, after an edit that failed half way.
    void Abandon();

    // The cursor moved, or anything else happened that ends a run of typing.
    void BreakGroup();
    // Call before taking trailing blanks off `line`, one of `node`'s, outside any step.
    void NoteTrim(Node& node, StringOfNode& line);
    // Call before the state of `node` (expanded or collapsed) changes outside any step.
    void NoteFold(Node& node);

    bool CanUndo() const { return position > 0; }
    bool CanRedo() const { return position < steps.size(); }
    // Take back the last step, or make the next one again; `cursor` is where the cursor stood
    // before it, or after it. False when there is nothing to do.
    bool Undo(CursorPlace& cursor);
    bool Redo(CursorPlace& cursor);

    // Forgets every step, destroying what they kept. For a new or an opened document.
    void Clear();
    // The document as it is now is the one saved (or loaded).
    void MarkSaved();
    bool AtSavePoint() const;

    // Whether edits are recorded at all (on by default). Switching it off forgets nothing.
    void SetEnabled(bool value) { enabled = value; }

    // At most `maximumSteps` steps and about `maximumBytes` bytes are kept: the oldest go.
    void SetLimits(std::size_t stepLimit, std::size_t byteLimit);
    std::size_t StepCount() const { return steps.size(); }
    std::size_t UndoCount() const { return position; }
    std::size_t Bytes() const { return bytes; }

private:
    struct Step;
    struct Fields {
        NodeState state;
        NodeKind kind;
        std::uint8_t closer;
        std::uint8_t added;
        std::uint8_t keptBraces;
    };

    // TreeJournal
    void NodeLinked(Node& parent, Node& node, Node* after) override;
    void NodeUnlinked(Node& parent, Node& node, Node* after) override;
    void NodeMoved(Node& node, Node& from, Node* fromAfter, Node& to, Node* toAfter) override;
    void SubNodesMoved(Node& from, Node& to) override;
    void LineLinked(StringsOfNode& list, StringOfNode& line, StringOfNode* after) override;
    void LineUnlinked(StringsOfNode& list, StringOfNode& line, StringOfNode* after) override;
    void LinesMoved(StringsOfNode& from, StringOfNode* fromAfter, StringsOfNode& to,
                    StringOfNode* toAfter, StringOfNode& first, StringOfNode& last,
                    int count) override;
    void FieldsChanging(Node& node) override;
    // TextWatcher
    void TextChanging(LineText& text) override;
    void TextGone(LineText& text) override;

    static Fields FieldsOf(const Node& node);
    static void SetFields(Node& node, const Fields& fields);
    void KeepText(StringOfNode& line, const LineText& old);
    void PutBackTrims();
    static std::vector<Fields> CurrentFields(const Step& step);
    void ExchangeValues(Step& step, const std::vector<Fields>& now);
    void ExchangeFolds(Step& step, bool backwards);
    static void RefreshFirstLines(Step& step);
    bool Joins(const Step& previous, const Step& next) const;
    void Join(Step& previous, Step& next);
    std::size_t Measure(const Step& step) const;
    void DropRedoSteps();
    void DropOldest();
    void Keep(std::unique_ptr<Step> step);

    std::deque<std::unique_ptr<Step>> steps;
    std::size_t position = 0;  // steps before it are done, the others undone
    long long savePoint = 0;   // the position of the saved state; -1 when it is gone
    std::unique_ptr<Step> recording;
    std::uint64_t layoutAtBegin = 0;  // ConditionalLayout() when the recording began
    std::unordered_map<const void*, std::size_t> seen;  // what the recording step kept already
    struct Trim {
        Node* node;  // the line's block, or null where it is not known
        StringOfNode* line;
        LineText old;
    };
    std::vector<Trim> trims;  // trims waiting for the next step
    std::size_t bytes = 0;
    bool enabled = true;
    std::size_t maximumSteps = 10000;
    std::size_t maximumBytes = 64u << 20;
    TreeJournal* previousJournal = nullptr;
    TextWatcher* previousWatcher = nullptr;
};

}  // namespace quillet
