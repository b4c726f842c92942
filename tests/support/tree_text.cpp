/*
 * Converts between node trees and indented text, so that tests can write a tree as a string and
 * compare trees as strings. Both dump functions share one pre-order walk over the firstSub, next
 * and parent links, which needs no recursion. BuildTree parses the format that DumpTree writes, in
 * two passes: the rows create the nodes, and the states are applied after the last row, because a
 * node's sub-nodes come in later rows. Malformed text throws std::invalid_argument and leaves the
 * root holding the blocks built so far.
 */
#include "support/tree_text.h"

#include <sstream>
#include <stdexcept>
#include <vector>

namespace quillet::testing {

namespace {

const char* KindName(NodeKind kind)
{
    switch (kind) {
    case KindIf:
        return "If";
    case KindElse:
        return "Else";
    case KindFor:
        return "For";
    case KindDo:
        return "Do";
    case KindWhile:
        return "While";
    case KindSwitch:
        return "Switch";
    case KindPlain:
        return "Plain";
    default:
        return "Kind?";
    }
}

// The inverse of KindName, so a new kind has to be added to both. The fallback text "Kind?" is not
// in the table, which makes a dump of an unknown kind fail here instead of being read back as
// something else.
NodeKind KindOf(const std::string& name)
{
    static const std::pair<const char*, NodeKind> kinds[] = {
        {"Plain", KindPlain}, {"If", KindIf}, {"Else", KindElse},     {"For", KindFor},
        {"Do", KindDo},       {"While", KindWhile}, {"Switch", KindSwitch}};
    for (const auto& [text, kind] : kinds) {
        if (name == text)
            return kind;
    }
    throw std::invalid_argument("unknown kind: " + name);
}

const char* StateName(NodeState state)
{
    switch (state) {
    case StateLeaf:
        return "leaf";
    case StateExpanded:
        return "open";
    case StateCollapsed:
        return "closed";
    default:
        return "state?";
    }
}

// Escapes just the two characters that BuildTree's quote loop treats specially: a"b is written as
// "a\"b".
std::string Quote(std::string_view text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Visits the nodes below root, parents before their sub-nodes, and not root itself. A last sibling
// is recognised by a next link that points to itself, not by null.
template <typename Visit>
void PreOrder(const Node& root, Visit visit)
{
    if (root.count == 0)
        return;
    const Node* node = root.firstSub;
    for (;;) {
        visit(*node);
        if (node->count > 0) {
            node = node->firstSub;
            continue;
        }
        // Climb from a last sibling until a node has a following one. With A holding B, and C
        // after A, the walk goes from B up to A and on to C. Testing for root first keeps the walk
        // inside the sub-tree, whatever siblings root has.
        while (node != &root && node->next == node)
            node = node->parent;
        if (node == &root)
            return;
        node = node->next;
    }
}

}  // namespace

std::string DumpTree(const Node& root)
{
    std::ostringstream out;
    PreOrder(root, [&](const Node& node) {
        // The indentation follows the node's own level, not its distance from root: level 1 gets
        // none, level 3 gets four spaces. A level below 1 would turn into a huge unsigned count.
        out << std::string(static_cast<size_t>(2 * (node.level - 1)), ' ') << KindName(node.kind)
            << ' ' << StateName(node.state);
        if (node.closer == CloseBare)
            out << " bare";
        else if (node.closer == CloseSemicolon)
            out << " semi";
        if (node.keptBraces != 0)
            out << " kept";
        // The list of lines ends, like the siblings do, at an element whose next is itself. The
        // first line is read without a test, so a node must have at least one.
        const StringOfNode* line = node.strings.first;
        for (;;) {
            out << ' ' << Quote(line->text);
            if (line->next == line)
                break;
            line = line->next;
        }
        out << '\n';
    });
    return out.str();
}

std::string DumpLines(const Node& root)
{
    std::ostringstream out;
    PreOrder(root, [&](const Node& node) {
        const StringOfNode* line = node.strings.first;
        for (;;) {
            out << std::string(static_cast<size_t>(2 * (node.level - 1)), ' ') << line->text
                << '\n';
            if (line->next == line)
                break;
            line = line->next;
        }
    });
    return out.str();
}

void BuildTree(Node& root, const std::string& text)
{
    root.ClearSubNodes();
    // Entry i is the latest node at level i, with root at 0. Cutting the list to a row's depth
    // leaves that row's parent at the back.
    std::vector<Node*> lastAtLevel{&root};
    std::vector<std::pair<Node*, NodeState>> states;
    std::istringstream in(text);
    std::string row;
    while (std::getline(in, row)) {
        size_t indent = row.find_first_not_of(' ');
        if (indent == std::string::npos)
            continue;
        if (indent % 2 != 0)
            throw std::invalid_argument("odd indentation: " + row);
        size_t depth = indent / 2 + 1;
        // After a top-level row the list has two entries, so an indentation of 2 (depth 2) is
        // accepted and one of 4 (depth 3) has no parent to go to.
        if (depth > lastAtLevel.size())
            throw std::invalid_argument("level skipped: " + row);
        lastAtLevel.resize(depth);
        Node* parent = lastAtLevel.back();
        // The new node goes in after curSub, so curSub is first moved to the last sub-node to keep
        // the order of the rows.
        parent->curSub = parent->lastSub;
        parent->AddAfterSubNode();
        Node* node = parent->curSub;
        lastAtLevel.push_back(node);

        std::istringstream words(row.substr(indent));
        std::string kind, state;
        words >> kind >> state;
        node->kind = KindOf(kind);
        if (state == "leaf")
            states.emplace_back(node, StateLeaf);
        else if (state == "open")
            states.emplace_back(node, StateExpanded);
        else if (state == "closed")
            states.emplace_back(node, StateCollapsed);
        else
            throw std::invalid_argument("unknown state: " + row);

        // Offsets from here on count from the end of the indentation. If the row ends right after
        // the state, tellg gives -1, which becomes the largest size_t: the loop is skipped and the
        // row is rejected for having no line.
        size_t position = static_cast<size_t>(words.tellg());
        std::vector<std::string> lines;
        while (position < row.size() - indent) {
            std::string rest = row.substr(indent + position);
            size_t start = rest.find_first_not_of(' ');
            if (start == std::string::npos)
                break;
            if (rest[start] != '"') {
                // For a word at the end of the row, find gives npos and the count is far too
                // large; substr cuts it to what is left.
                std::string word = rest.substr(start, rest.find(' ', start) - start);
                if (word == "bare")
                    node->closer = CloseBare;
                else if (word == "semi")
                    node->closer = CloseSemicolon;
                else if (word == "kept")
                    node->keptBraces = 1;
                else
                    throw std::invalid_argument("unexpected word: " + row);
                position += start + word.size();
                continue;
            }
            std::string line;
            size_t i = start + 1;
            for (; i < rest.size() && rest[i] != '"'; ++i) {
                // Skipping the backslash takes the next character as it is, so \" does not end the
                // line.
                if (rest[i] == '\\' && i + 1 < rest.size())
                    ++i;
                line += rest[i];
            }
            if (i >= rest.size())
                throw std::invalid_argument("unclosed quote: " + row);
            lines.push_back(line);
            // Here i is the index of the closing quote in rest, so i + 1 steps past it.
            position += i + 1;
        }
        if (lines.empty())
            throw std::invalid_argument("a block needs a line: " + row);
        // A new node already has one line, which takes the first text. Each further line is added
        // after current, which then is the new line.
        node->strings.first->text = lines[0];
        node->strings.current = node->strings.first;
        for (size_t i = 1; i < lines.size(); ++i) {
            node->strings.AddAfterString();
            node->strings.current->text = lines[i];
        }
    }
    for (auto& [node, state] : states) {
        if ((state == StateLeaf) != (node->count == 0))
            throw std::invalid_argument("state does not fit the sub-nodes of: " +
                                        node->strings.first->text.str());
        node->SetState(state);
        node->colorIndex = node->ColorIndex();
    }
    // Root has no row in the text, so its state follows from whether any block was added.
    root.SetState(root.count > 0 ? StateExpanded : StateLeaf);
    root.colorIndex = root.ColorIndex();
}

}  // namespace quillet::testing
