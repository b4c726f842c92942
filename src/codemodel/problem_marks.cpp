/*
 * Turns diagnostics into marks on tree lines, then finds the mark a row shows and the mark to go
 * to next. MarkIndex keeps a pointer to the list and positions in it, so the list must outlive the
 * index and keep its order. NextProblem uses the list alone and works out line numbers afresh on
 * every call.
 */
#include "codemodel/problem_marks.h"

#include <algorithm>

namespace quillet {

std::vector<ProblemMark> MarksFromDiagnostics(Node& root, const std::vector<Diagnostic>& list)
{
    std::vector<ProblemMark> marks;
    marks.reserve(list.size());
    for (const Diagnostic& diagnostic : list) {
        const LinePos pos = SourceLineAt(root, diagnostic.line + 1);
        // A diagnostic whose line has no place in the tree is dropped, so positions in the two
        // lists may differ.
        if (pos.IsNull())
            continue;
        marks.push_back({pos.node, pos.line, diagnostic.severity, diagnostic.message});
    }
    return marks;
}

MarkIndex::MarkIndex(const std::vector<ProblemMark>& list) : marks(&list)
{
    auto keepWorse = [&list](auto& map, const auto* key, size_t index) {
        const auto [place, added] = map.try_emplace(key, index);
        // Strictly greater, so among equals the earliest stays: with equal marks at 0 and 2, 0 is
        // kept.
        if (!added && list[index].severity > list[place->second].severity)
            place->second = index;
    };
    for (size_t i = 0; i < list.size(); ++i) {
        const ProblemMark& mark = list[i];
        if (mark.node == nullptr || mark.line == nullptr)
            continue;
        keepWorse(onLine, mark.line, i);
        // Starting at the parent keeps a mark on a block's own line out of that block's entry; the
        // root gets none.
        for (const Node* block = mark.node->parent; !block->IsRoot(); block = block->parent)
            keepWorse(inside, block, i);
    }
}

const ProblemMark* MarkIndex::MessageOfRow(LinePos row) const
{
    if (marks == nullptr || row.IsNull())
        return nullptr;
    const ProblemMark* best = nullptr;
    if (const auto found = onLine.find(row.line); found != onLine.end())
        best = &(*marks)[found->second];
    if (row.line == row.node->strings.first && row.node->state == StateCollapsed) {
        if (const auto found = inside.find(row.node); found != inside.end()) {
            const ProblemMark* within = &(*marks)[found->second];
            // On a tie the row's own mark wins over one inside the block.
            if (best == nullptr || within->severity > best->severity)
                best = within;
        }
    }
    return best;
}

Severity MarkIndex::OnRow(LinePos row) const
{
    const ProblemMark* mark = MessageOfRow(row);
    return mark == nullptr ? Severity::None : mark->severity;
}

LinePos NextProblem(const std::vector<ProblemMark>& marks, LinePos from, bool forward,
                    bool& wrapped)
{
    wrapped = false;
    // `from` must not be null.
    const int here = SourceLineNumber(*from.node, *from.line);
    // The nearest mark past `here` in the direction asked, and the furthest one back for
    // going round.
    int best = 0;
    int round = 0;
    LinePos bestPos;
    LinePos roundPos;
    for (const ProblemMark& mark : marks) {
        if (mark.node == nullptr || mark.line == nullptr)
            continue;
        const int number = SourceLineNumber(*mark.node, *mark.line);
        // The signed distance in the direction asked: going forward from 10, marks at 4, 10 and 15
        // give -6, 0 and 5, so 15 is next; without it, the lowest, 4, is taken.
        const int ahead = forward ? number - here : here - number;
        if (ahead > 0 && (bestPos.IsNull() || ahead < best)) {
            best = ahead;
            bestPos = {mark.node, mark.line};
        }
        // Zero counts here, so a lone mark on the starting line is found again, with `wrapped`
        // set.
        if (ahead <= 0 && (roundPos.IsNull() || ahead < round)) {
            round = ahead;
            roundPos = {mark.node, mark.line};
        }
    }
    if (!bestPos.IsNull())
        return bestPos;
    wrapped = !roundPos.IsNull();
    return roundPos;
}

}  // namespace quillet
