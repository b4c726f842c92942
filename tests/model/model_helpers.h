#pragma once

#include "model/analyse.h"
#include "model/line_list.h"
#include "model/node.h"
#include "model/tree_observer.h"

#include <string>
#include <vector>

namespace quillet::testing {

// What the loader tells the analysis of a file it reads.
inline AnalysisContext LoadingAnalysis()
{
    AnalysisContext loading;
    loading.loadingMode = true;
    return loading;
}

// What the editing keys tell the analysis.
inline AnalysisContext EditingAnalysis(int levelFloor)
{
    AnalysisContext editing;
    editing.levelFloor = levelFloor;
    return editing;
}

// Replaces the lines of `lines` with `texts` (at least one) and makes the line at 1-based
// `currentIndex` current.
inline void SetLines(StringsOfNode& lines, const std::vector<std::string>& texts,
                     int currentIndex = 1)
{
    lines.ClearStrings();
    lines.first->text = texts.at(0);
    for (size_t i = 1; i < texts.size(); ++i) {
        lines.current = lines.last;
        lines.AddAfterString();
        lines.current->text = texts[i];
    }
    lines.current = lines.LineAt(currentIndex);
}

inline std::vector<StringOfNode*> LinesOf(const StringsOfNode& lines)
{
    std::vector<StringOfNode*> result;
    for (StringOfNode* line = lines.first;; line = line->next) {
        result.push_back(line);
        if (line->next == line)
            break;
    }
    return result;
}

inline std::vector<std::string> TextsOf(const StringsOfNode& lines)
{
    std::vector<std::string> result;
    for (const StringOfNode* line : LinesOf(lines))
        result.push_back(line->text.str());
    return result;
}

// The texts joined by "|", the current one in brackets: "a|[b]|c".
inline std::string Describe(const StringsOfNode& lines)
{
    std::string result;
    for (const StringOfNode* line : LinesOf(lines)) {
        if (!result.empty())
            result += '|';
        result += line == lines.current ? "[" + line->text.str() + "]" : line->text.str();
    }
    return result;
}

// The sub-node at 1-based `index`.
inline Node* SubAt(const Node& node, int index)
{
    Node* sub = node.firstSub;
    for (int i = 1; i < index; ++i)
        sub = sub->next;
    return sub;
}

// The 1-based place of `curSub` among the sub-nodes, 0 when it is the node itself.
inline int CurSubIndex(const Node& node)
{
    if (node.curSub == &node)
        return 0;
    int index = 1;
    for (const Node* sub = node.firstSub; sub != node.curSub; sub = sub->next) {
        if (sub->next == sub)
            return -1;
        ++index;
    }
    return index;
}

// Installs itself as the tree observer while alive and writes down what it is told.
class RecordingObserver : public TreeObserver {
public:
    struct Move {
        StringsOfNode* from;
        StringsOfNode* to;
        StringOfNode* first;
        StringOfNode* last;
    };

    std::vector<Node*> nodesDeleting;
    std::vector<StringOfNode*> linesDeleting;
    std::vector<Move> moves;

    RecordingObserver() : previous(SetTreeObserver(this)) {}
    ~RecordingObserver() override { SetTreeObserver(previous); }
    RecordingObserver(const RecordingObserver&) = delete;
    RecordingObserver& operator=(const RecordingObserver&) = delete;

    void NodeDeleting(Node& node) override { nodesDeleting.push_back(&node); }
    void LineDeleting(StringsOfNode&, StringOfNode& line) override
    {
        linesDeleting.push_back(&line);
    }
    void LinesMoved(StringsOfNode& from, StringsOfNode& to, StringOfNode& first,
                    StringOfNode& last) override
    {
        moves.push_back({&from, &to, &first, &last});
    }

private:
    TreeObserver* previous;
};

}  // namespace quillet::testing
