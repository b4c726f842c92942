#include "model/edit_history.h"

#include "model/integrity.h"
#include "model/node.h"
#include "model/rows.h"

#include <algorithm>
#include <cstddef>
#include <unordered_set>

namespace quillet {

namespace {

// A change of the tree's shape, as the journal heard of it.
struct Op {
    enum Kind : std::uint8_t {
        LinkNode,    // `node` linked under `parent` after `after`
        UnlinkNode,  // `node` taken out from under `parent`, where it stood after `after`
        MoveNode,    // `node` moved from `parent` (after `after`) to `toParent` (`toAfter`)
        MoveSubs,    // every sub-node of `node` moved to `parent`
        LinkLine,    // `line` linked into `list` after `lineAfter`
        UnlinkLine,  // `line` taken out of `list`, where it stood after `lineAfter`
        MoveLines,   // `line` to `lastLine` moved from `list` (after `lineAfter`) to `toList`
                     // (after `toLineAfter`)
    };
    Kind kind;
    int count = 0;
    Node* node = nullptr;
    Node* parent = nullptr;
    Node* after = nullptr;
    Node* toParent = nullptr;
    Node* toAfter = nullptr;
    StringsOfNode* list = nullptr;
    StringsOfNode* toList = nullptr;
    StringOfNode* line = nullptr;
    StringOfNode* lastLine = nullptr;
    StringOfNode* lineAfter = nullptr;
    StringOfNode* toLineAfter = nullptr;
};

void Forward(const Op& op)
{
    switch (op.kind) {
    case Op::LinkNode:
        op.parent->LinkSubNode(*op.node, op.after);
        break;
    case Op::UnlinkNode:
        op.parent->UnlinkSubNode(*op.node);
        break;
    case Op::MoveNode:
        op.parent->MoveSubNodeTo(*op.node, *op.toParent, op.toAfter);
        break;
    case Op::MoveSubs:
        op.node->MoveSubNodesTo(*op.parent);
        break;
    case Op::LinkLine:
        op.list->LinkLine(*op.line, op.lineAfter);
        break;
    case Op::UnlinkLine:
        op.list->UnlinkLine(*op.line);
        break;
    case Op::MoveLines:
        op.list->MoveRange(*op.line, *op.lastLine, op.count, *op.toList, op.toLineAfter);
        break;
    }
}

void Backward(const Op& op)
{
    switch (op.kind) {
    case Op::LinkNode:
        op.parent->UnlinkSubNode(*op.node);
        break;
    case Op::UnlinkNode:
        op.parent->LinkSubNode(*op.node, op.after);
        break;
    case Op::MoveNode:
        op.toParent->MoveSubNodeTo(*op.node, *op.parent, op.after);
        break;
    case Op::MoveSubs:
        op.parent->MoveSubNodesTo(*op.node);
        break;
    case Op::LinkLine:
        op.list->UnlinkLine(*op.line);
        break;
    case Op::UnlinkLine:
        op.list->LinkLine(*op.line, op.lineAfter);
        break;
    case Op::MoveLines:
        op.toList->MoveRange(*op.line, *op.lastLine, op.count, *op.list, op.lineAfter);
        break;
    }
}

// Rough sizes of what a step keeps, for the bound on the history's memory.
constexpr std::size_t NodeBytes = sizeof(Node) + 16;
constexpr std::size_t LineBytes = sizeof(StringOfNode) + 16;

bool IsWordCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return IsIdentifierCharacter(c, false) || byte >= 0x80;
}

}  // namespace

struct EditHistory::Step {
    std::vector<Op> ops;
    // The other version of each line's text and each block's fields: the old one while the
    // step is done, the new one while it is undone.
    std::vector<std::pair<StringOfNode*, LineText>> texts;
    std::vector<std::pair<Node*, Fields>> fields;
    // Folds changed after the step, before the next one: each with its other state.
    std::vector<std::pair<Node*, NodeState>> folds;
    CursorPlace before;
    CursorPlace after;
    EditKind kind = EditKind::Other;
    const StringOfNode* line = nullptr;
    char lastTyped = 0;
    bool shapeChanged = false;
    // The step changed ConditionalLayout(): taking it back or making it again does too. A
    // step that did not moves nothing that what is kept by that number depends on, and
    // neither does its undoing.
    bool layoutChanged = false;
    bool open = true;  // a step of the same kind may still join it
    std::size_t bytes = 0;
};

EditHistory::EditHistory() = default;

EditHistory::~EditHistory()
{
    if (recording) {
        SetTreeJournal(previousJournal);
        SetTextWatcher(previousWatcher);
    }
    Clear();
}

EditHistory::Fields EditHistory::FieldsOf(const Node& node)
{
    return {node.state, node.kind, node.closer, node.added, node.keptBraces};
}

void EditHistory::SetFields(Node& node, const Fields& fields)
{
    node.SetState(fields.state);
    node.kind = fields.kind;
    node.closer = fields.closer;
    node.added = fields.added;
    node.keptBraces = fields.keptBraces;
    node.colorIndex = node.ColorIndex();
}

void EditHistory::Begin(const CursorPlace& before)
{
    if (!enabled)
        return;
    if (recording)
        Fatal("Fatal error \u21161 in function EditHistory::Begin");
    recording = std::make_unique<Step>();
    recording->before = before;
    layoutAtBegin = ConditionalLayout();
    seen.clear();
    // Trailing blanks taken away since the last step belong to this one.
    for (Trim& trim : trims) {
        seen.emplace(trim.line, recording->texts.size());
        recording->texts.emplace_back(trim.line, std::move(trim.old));
    }
    trims.clear();
    previousJournal = SetTreeJournal(this);
    previousWatcher = SetTextWatcher(this);
}

void EditHistory::KeepText(StringOfNode& line, const LineText& old)
{
    if (seen.emplace(&line, recording->texts.size()).second)
        recording->texts.emplace_back(&line, old);
}

void EditHistory::TextChanging(LineText& text)
{
    // A line's text is its first member: the line is where its text is.
    static_assert(offsetof(StringOfNode, text) == 0);
    KeepText(*reinterpret_cast<StringOfNode*>(&text), text);
}

void EditHistory::TextGone(LineText& text)
{
    const auto found = seen.find(&text);
    if (found == seen.end())
        return;
    // A line that was never in the tree (a scratch line) goes: nothing to put back.
    recording->texts[found->second].first = nullptr;
    seen.erase(found);
}

void EditHistory::FieldsChanging(Node& node)
{
    const void* key = reinterpret_cast<const char*>(&node) + 1;  // apart from its lines
    if (seen.emplace(key, recording->fields.size()).second)
        recording->fields.emplace_back(&node, FieldsOf(node));
}

void EditHistory::NodeLinked(Node& parent, Node& node, Node* after)
{
    Op op{Op::LinkNode};
    op.parent = &parent;
    op.node = &node;
    op.after = after;
    recording->ops.push_back(op);
}

void EditHistory::NodeUnlinked(Node& parent, Node& node, Node* after)
{
    Op op{Op::UnlinkNode};
    op.parent = &parent;
    op.node = &node;
    op.after = after;
    recording->ops.push_back(op);
}

void EditHistory::NodeMoved(Node& node, Node& from, Node* fromAfter, Node& to, Node* toAfter)
{
    Op op{Op::MoveNode};
    op.node = &node;
    op.parent = &from;
    op.after = fromAfter;
    op.toParent = &to;
    op.toAfter = toAfter;
    recording->ops.push_back(op);
}

void EditHistory::SubNodesMoved(Node& from, Node& to)
{
    Op op{Op::MoveSubs};
    op.node = &from;
    op.parent = &to;
    recording->ops.push_back(op);
}

void EditHistory::LineLinked(StringsOfNode& list, StringOfNode& line, StringOfNode* after)
{
    Op op{Op::LinkLine};
    op.list = &list;
    op.line = &line;
    op.lineAfter = after;
    recording->ops.push_back(op);
}

void EditHistory::LineUnlinked(StringsOfNode& list, StringOfNode& line, StringOfNode* after)
{
    Op op{Op::UnlinkLine};
    op.list = &list;
    op.line = &line;
    op.lineAfter = after;
    recording->ops.push_back(op);
}

void EditHistory::LinesMoved(StringsOfNode& from, StringOfNode* fromAfter, StringsOfNode& to,
                             StringOfNode* toAfter, StringOfNode& first, StringOfNode& last,
                             int count)
{
    Op op{Op::MoveLines};
    op.list = &from;
    op.lineAfter = fromAfter;
    op.toList = &to;
    op.toLineAfter = toAfter;
    op.line = &first;
    op.lastLine = &last;
    op.count = count;
    recording->ops.push_back(op);
}

std::size_t EditHistory::Measure(const Step& step) const
{
    std::size_t size = sizeof(Step) + step.ops.size() * sizeof(Op) +
                       step.fields.size() * sizeof(step.fields[0]) +
                       step.folds.size() * sizeof(step.folds[0]);
    for (const auto& [line, text] : step.texts)
        size += sizeof(step.texts[0]) + text.OwnBytes();
    // What a done step keeps out of the tree.
    for (const Op& op : step.ops) {
        if (op.kind == Op::UnlinkNode)
            size += NodeBytes + static_cast<std::size_t>(CountSourceLines(*op.node)) * LineBytes;
        else if (op.kind == Op::UnlinkLine)
            size += LineBytes + op.line->text.OwnBytes();
    }
    return size;
}

bool EditHistory::Joins(const Step& previous, const Step& next) const
{
    if (!previous.open || previous.kind != next.kind || previous.line != next.line ||
        next.kind == EditKind::Other)
        return false;
    // Nothing joins a step across a save: the saved state stays reachable.
    if (savePoint == static_cast<long long>(position))
        return false;
    const bool inWord = next.kind == EditKind::Typing && IsWordCharacter(previous.lastTyped) &&
                        IsWordCharacter(next.lastTyped);
    // A word is one step even where a letter of it changes the tree: on an empty row the
    // first letter makes a statement that takes the one below in. Any other change of shape
    // (a ";" that splits, a "{" that opens a body, lines joined) is a step of its own.
    if (inWord)
        return true;
    if (previous.shapeChanged || next.shapeChanged)
        return false;
    if (next.kind == EditKind::Typing) {
        // A word ends where a blank or a punctuator follows a letter or a digit.
        return IsWordCharacter(next.lastTyped) || !IsWordCharacter(previous.lastTyped);
    }
    return true;
}

void EditHistory::Join(Step& previous, Step& next)
{
    // The earlier step keeps the older value of each line and block.
    std::unordered_set<const void*> kept;
    for (const auto& [line, text] : previous.texts)
        kept.insert(line);
    for (auto& [line, text] : next.texts) {
        if (kept.insert(line).second)
            previous.texts.emplace_back(line, std::move(text));
    }
    kept.clear();
    for (const auto& [node, fields] : previous.fields)
        kept.insert(node);
    for (const auto& [node, fields] : next.fields) {
        if (kept.insert(node).second)
            previous.fields.emplace_back(node, fields);
    }
    // Changes of shape are taken back in reverse order: the later step's come last.
    previous.ops.insert(previous.ops.end(), next.ops.begin(), next.ops.end());
    previous.shapeChanged = previous.shapeChanged || next.shapeChanged;
    previous.layoutChanged = previous.layoutChanged || next.layoutChanged;
    previous.after = next.after;
    previous.lastTyped = next.lastTyped;
    bytes -= previous.bytes;
    previous.bytes = Measure(previous);
    bytes += previous.bytes;
}

bool EditHistory::End(const CursorPlace& after, bool edited, EditKind kind,
                      const StringOfNode* line, char typed)
{
    if (!enabled && !recording)
        return false;
    if (!recording)
        Fatal("Fatal error \u21161 in function EditHistory::End");
    SetTreeJournal(previousJournal);
    SetTextWatcher(previousWatcher);
    std::unique_ptr<Step> step = std::move(recording);
    seen.clear();
    step->after = after;
    step->kind = kind;
    step->line = line;
    step->lastTyped = typed;
    step->layoutChanged = ConditionalLayout() != layoutAtBegin;

    // What really changed.
    std::erase_if(step->texts, [](const auto& entry) {
        return entry.first == nullptr || entry.first->text.view() == entry.second.view();
    });
    // Fields that end as they began are kept all the same: taking the changes of shape back
    // changes states on the way, and these put them right.
    bool stateChanged = false;
    bool fieldsChanged = false;
    for (const auto& [node, old] : step->fields) {
        const Fields now = FieldsOf(*node);
        stateChanged = stateChanged || now.state != old.state;
        fieldsChanged = fieldsChanged || now.state != old.state || now.kind != old.kind ||
                        now.closer != old.closer || now.added != old.added ||
                        now.keptBraces != old.keptBraces;
    }
    step->shapeChanged = !step->ops.empty() || stateChanged;

    if (!edited || (step->ops.empty() && !fieldsChanged && step->texts.empty())) {
        // A key that edited nothing may still have taken blanks off the end of its line: they
        // belong to the next step, as those that End takes away do.
        for (auto& [changed, old] : step->texts) {
            Node* const node = changed == step->before.line ? step->before.node : nullptr;
            trims.push_back({node, changed, std::move(old)});
        }
        BreakGroup();
        return false;
    }

    if (position > 0 && position == steps.size() && Joins(*steps[position - 1], *step)) {
        Join(*steps[position - 1], *step);
        return true;
    }
    if (position > 0)
        steps[position - 1]->open = false;
    DropRedoSteps();
    Keep(std::move(step));
    return true;
}

void EditHistory::Abandon()
{
    if (!recording)
        return;
    SetTreeJournal(previousJournal);
    SetTextWatcher(previousWatcher);
    // What the failed edit took out stays out: a half-made change cannot be taken back.
    recording.reset();
    seen.clear();
}

void EditHistory::Keep(std::unique_ptr<Step> step)
{
    step->bytes = Measure(*step);
    bytes += step->bytes;
    steps.push_back(std::move(step));
    position = steps.size();
    while (steps.size() > 1 && (steps.size() > maximumSteps || bytes > maximumBytes))
        DropOldest();
}

void EditHistory::BreakGroup()
{
    if (position > 0)
        steps[position - 1]->open = false;
}

void EditHistory::NoteTrim(Node& node, StringOfNode& line)
{
    if (recording) {
        KeepText(line, line.text);
        return;
    }
    for (const Trim& trim : trims) {
        if (trim.line == &line)
            return;
    }
    trims.push_back({&node, &line, line.text});
}

void EditHistory::NoteFold(Node& node)
{
    // Folds before the first step are never taken back: there is no state before them.
    if (recording || position == 0)
        return;
    Step& step = *steps[position - 1];
    step.folds.emplace_back(&node, node.state);
    step.bytes += sizeof(step.folds[0]);
    bytes += sizeof(step.folds[0]);
}

void EditHistory::PutBackTrims()
{
    for (Trim& trim : trims) {
        trim.line->text = trim.old;
        // A line of blanks alone is empty once trimmed: its block may write it again.
        if (trim.node != nullptr)
            trim.node->RefreshFirstLine();
    }
    trims.clear();
}

void EditHistory::ExchangeValues(Step& step, const std::vector<Fields>& now)
{
    for (auto& [line, text] : step.texts)
        line->text.Swap(text);
    for (size_t i = 0; i < step.fields.size(); ++i) {
        SetFields(*step.fields[i].first, step.fields[i].second);
        step.fields[i].second = now[i];
    }
}

std::vector<EditHistory::Fields> EditHistory::CurrentFields(const Step& step)
{
    // Taken before the changes of shape are made or taken back: those change states on the
    // way (a block that loses its last sub-node is a leaf for a moment).
    std::vector<Fields> now;
    now.reserve(step.fields.size());
    for (const auto& [node, fields] : step.fields)
        now.push_back(FieldsOf(*node));
    return now;
}

void EditHistory::ExchangeFolds(Step& step, bool backwards)
{
    auto exchange = [](std::pair<Node*, NodeState>& fold) {
        const NodeState now = fold.first->state;
        fold.first->SetState(fold.second);
        fold.second = now;
    };
    if (backwards)
        std::for_each(step.folds.rbegin(), step.folds.rend(), exchange);
    else
        std::for_each(step.folds.begin(), step.folds.end(), exchange);
}

void EditHistory::RefreshFirstLines(Step& step)
{
    // Lines got their texts back without their blocks hearing of it: the blocks that the step
    // worked on check whether their first line is written.
    for (const auto& [node, fields] : step.fields)
        node->RefreshFirstLine();
    for (const Op& op : step.ops) {
        for (Node* node : {op.node, op.parent, op.toParent}) {
            if (node != nullptr)
                node->RefreshFirstLine();
        }
        for (StringsOfNode* list : {op.list, op.toList}) {
            if (list != nullptr && list->Owner() != nullptr)
                list->Owner()->RefreshFirstLine();
        }
    }
    for (const CursorPlace* place : {&step.before, &step.after}) {
        if (place->node != nullptr)
            place->node->RefreshFirstLine();
    }
}

bool EditHistory::Undo(CursorPlace& cursor)
{
    if (recording || position == 0)
        return false;
    PutBackTrims();
    Step& step = *steps[position - 1];
    ExchangeFolds(step, true);
    const std::vector<Fields> now = CurrentFields(step);
    for (auto op = step.ops.rbegin(); op != step.ops.rend(); ++op)
        Backward(*op);
    if (step.layoutChanged)
        ConditionalLayoutChanged();
    ExchangeValues(step, now);
    RefreshFirstLines(step);
    step.open = false;
    --position;
    cursor = step.before;
    return true;
}

bool EditHistory::Redo(CursorPlace& cursor)
{
    if (recording || position == steps.size())
        return false;
    PutBackTrims();
    if (position > 0)
        steps[position - 1]->open = false;
    Step& step = *steps[position];
    const std::vector<Fields> now = CurrentFields(step);
    for (const Op& op : step.ops)
        Forward(op);
    if (step.layoutChanged)
        ConditionalLayoutChanged();
    ExchangeValues(step, now);
    RefreshFirstLines(step);
    ExchangeFolds(step, false);
    step.open = false;
    ++position;
    cursor = step.after;
    return true;
}

namespace {

// Destroys what a step keeps out of the tree: with `done` what it took out (it is done and
// will never be taken back), else what it put in (it is undone and will never be made again).
void DestroyKept(const std::vector<Op>& ops, bool done)
{
    std::unordered_map<Node*, bool> nodes;  // whether the object ends up in the tree
    std::unordered_map<StringOfNode*, bool> lines;
    std::vector<Node*> nodeOrder;
    std::vector<StringOfNode*> lineOrder;
    for (const Op& op : ops) {
        const bool link = op.kind == Op::LinkNode || op.kind == Op::LinkLine;
        if (op.kind == Op::LinkNode || op.kind == Op::UnlinkNode) {
            auto [entry, added] = nodes.emplace(op.node, link);
            if (added)
                nodeOrder.push_back(op.node);
            else if (done)
                entry->second = link;
        } else if (op.kind == Op::LinkLine || op.kind == Op::UnlinkLine) {
            auto [entry, added] = lines.emplace(op.line, link);
            if (added)
                lineOrder.push_back(op.line);
            else if (done)
                entry->second = link;
        }
    }
    // Done: what the last change left out. Undone: what the first change brought in.
    for (StringOfNode* line : lineOrder) {
        if (lines[line] != done)
            delete line;
    }
    for (Node* node : nodeOrder) {
        if (nodes[node] != done)
            Node::DestroyDetached(node);
    }
}

}  // namespace

void EditHistory::DropRedoSteps()
{
    while (steps.size() > position) {
        Step& step = *steps.back();
        DestroyKept(step.ops, false);
        bytes -= step.bytes;
        steps.pop_back();
    }
    if (savePoint > static_cast<long long>(position))
        savePoint = -1;
}

void EditHistory::DropOldest()
{
    Step& step = *steps.front();
    DestroyKept(step.ops, true);
    bytes -= step.bytes;
    steps.pop_front();
    --position;
    if (savePoint == 0)
        savePoint = -1;
    else if (savePoint > 0)
        --savePoint;
}

void EditHistory::Clear()
{
    trims.clear();
    while (steps.size() > position)
        DropRedoSteps();
    while (!steps.empty())
        DropOldest();
    position = 0;
    savePoint = 0;
    bytes = 0;
}

void EditHistory::MarkSaved()
{
    savePoint = static_cast<long long>(position);
    BreakGroup();
}

bool EditHistory::AtSavePoint() const
{
    return savePoint == static_cast<long long>(position);
}

void EditHistory::SetLimits(std::size_t stepLimit, std::size_t byteLimit)
{
    maximumSteps = std::max<std::size_t>(1, stepLimit);
    maximumBytes = byteLimit;
    while (steps.size() > 1 && position > 0 &&
           (steps.size() > maximumSteps || bytes > maximumBytes))
        DropOldest();
}

}  // namespace quillet
