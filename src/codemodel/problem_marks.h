#pragma once

#include "codemodel/language_client.h"
#include "model/rows.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace quillet {

// A problem placed on a line of the tree. The line, not its number, holds it, so that it
// moves with its row while lines are added and removed around it.
struct ProblemMark {
    Node* node = nullptr;
    StringOfNode* line = nullptr;
    Severity severity = Severity::Error;
    std::string message;  // UTF-8
};

// Places each diagnostic on the line of the tree that source line `line + 1` names, as "String:"
// numbers the lines (a brace's line names the first line of its block). Marks on one line keep
// the order of the diagnostics.
std::vector<ProblemMark> MarksFromDiagnostics(Node& root, const std::vector<Diagnostic>& list);

// What the rows show of the marks: a row shows the worst mark on its line and, when it is the
// first line of a collapsed block, the worst of every mark inside that block, however deep.
class MarkIndex {
public:
    MarkIndex() = default;
    explicit MarkIndex(const std::vector<ProblemMark>& marks);

    Severity OnRow(LinePos row) const;
    // The mark whose message the row stands for: the first worst of those OnRow shows; null
    // when the row shows none.
    const ProblemMark* MessageOfRow(LinePos row) const;
    bool Empty() const { return onLine.empty(); }

private:
    const std::vector<ProblemMark>* marks = nullptr;
    std::unordered_map<const StringOfNode*, size_t> onLine;  // the worst mark on each line
    std::unordered_map<const Node*, size_t> inside;  // the worst mark below each block
};

// The line of the next mark after `from` in the order of the written source (or the one
// before it), going round at the ends; `wrapped` tells that it did. The null pair when there
// are no marks.
LinePos NextProblem(const std::vector<ProblemMark>& marks, LinePos from, bool forward,
                    bool& wrapped);

}  // namespace quillet
