#include "model/analyse.h"

#include "model/integrity.h"
#include "model/scanner.h"
#include "model/statement_reading.h"
#include "model/tree_journal.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quillet {

size_t longLine = 4096;

namespace {

NodeKind KindOfClass(int lineClass)
{
    switch (lineClass) {
    case LineClass::Do:
        return KindDo;
    case LineClass::For:
        return KindFor;
    case LineClass::If:
        return KindIf;
    case LineClass::Else:
        return KindElse;
    case LineClass::While:
        return KindWhile;
    case LineClass::Switch:
        return KindSwitch;
    default:
        return KindPlain;
    }
}

}  // namespace

NodeKind KindOfLine(const StringOfNode& firstLine)
{
    return KindOfClass(ClassifyLine(firstLine));
}

namespace {

bool IsCleanLeaf(const Node& node)
{
    return node.count == 0 && node.state == StateLeaf && node.curSub == &node &&
           node.firstSub == &node && node.lastSub == &node;
}

bool IsLastLine(const StringOfNode* line)
{
    return line->next == line;
}

void DeleteLine(StringsOfNode& lines, StringOfNode* line)
{
    lines.current = line;
    lines.DeleteString();
}

void DeleteSubNode(Node& parent, Node* sub)
{
    parent.curSub = sub;
    parent.DeleteSubNode();
}

void AppendEmptyLine(StringsOfNode& lines)
{
    lines.current = lines.last;
    lines.AddAfterString();
}

// Text after the 1-based column `column`.
std::string_view After(std::string_view text, int column)
{
    return text.substr(static_cast<size_t>(column));
}

// How a body that a closing brace has just ended is to be closed, read from `rest`, the text
// that followed the brace. When the next thing (blank lines aside) is a ";", that ";" is taken
// out of the text: the writer puts it back as "};". Writing "};" after every body that is not
// an "if", "else" or "do" breaks code that goes on after the brace with a name, a ")" or a
// "catch".
std::uint8_t TakeCloser(StringsOfNode& rest, bool loadingMode)
{
    StringOfNode* line = rest.first;
    for (;;) {
        size_t position = 0;
        while (position < line->text.size() && IsBlank(line->text[position]))
            ++position;
        if (position < line->text.size()) {
            if (line->text[position] != ';')
                return CloseBare;
            line->text.erase(position, 1);
            // A line that held only the ";" goes with it, as the statement ";" would have
            // gone; an empty first line is dealt with by the caller.
            if (TrimmedRight(line->text).empty() && line != rest.first)
                DeleteLine(rest, line);
            return CloseSemicolon;
        }
        if (IsLastLine(line)) {
            // While loading, the rest holds the whole rest of the file, so nothing after the
            // brace means the end of the file. While editing, what follows lies in blocks
            // that were analysed before: there is nothing to remember.
            return loadingMode ? CloseBare : CloseByKind;
        }
        line = line->next;
    }
}

bool IsBlankLeaf(const Node& node)
{
    return node.count == 0 && node.strings.count == 1 &&
           ClassifyLine(*node.strings.first) == LineClass::Blank;
}

// A statement that is only ";" and follows, blank lines aside, a body that closes with a bare
// "}" is that body's ";": the file as saved would read so, since the writer puts the ";" right
// after the "}". It gets there when a stray "}" between the two has been blanked out.
void TakeStraySemicolon(Node& parent, Node* statement)
{
    if (statement->strings.count != 1 || Trimmed(statement->strings.first->text) != ";")
        return;
    Node* before = statement;
    do {
        if (before->prev == before)
            return;
        before = before->prev;
    } while (IsBlankLeaf(*before));
    if (before->count == 0 || !before->ClosesBare())
        return;
    NoteFields(*before);
    before->closer = CloseSemicolon;
    DeleteSubNode(parent, statement);
}


// A place where a long line is broken: the piece before ends after `end` characters, the next
// piece starts at `resume` (with the blanks that the analysis trims left out).
struct Break {
    size_t end;
    size_t resume;
};

// What holds the statements of a long line's rest: the level of their node, and whether
// that node has sub-nodes (then a closing brace in it is blanked out, not closing).
struct RestPlace {
    int level;
    bool hasSubNodes;
};

// How the analysis cuts a line: after a statement (its ";" or the end of a comment), after
// an opening brace, or after a closing brace that closes a body.
enum class Cut { Statement, Open, Close };

// Whether the analysis cuts a line before `text` from `at` on, when that is the rest of
// the block's last line: not before what stays with the statement.
bool IsCutRest(std::string_view text, size_t at)
{
    return !StaysWithStatement(text.substr(at, std::min<size_t>(text.size() - at, 256)));
}

bool BraceCloses(const RestPlace& place, int levelFloor)
{
    return !place.hasSubNodes && place.level > levelFloor && place.level > 1;
}

// The rest of a long line as ReadStatement reads it (see there), as the last line of its
// block: the analysis reads it so once its later cuts are made.
struct LongLineRest {
    size_t at;
    std::string_view text;
    bool stray;  // a closing brace closes nothing here

    std::string_view Text() const { return text; }
    bool IsLast() const { return true; }
    void Next(Further) {}
    size_t Begin() const { return stray ? at + LeadWithBracesEnd(text.substr(at)) : at; }
    size_t StrayLead() const { return 0; }
    void DirectiveBegins(size_t) {}
    void DirectiveEnds() {}
    int OpensBody() const { return ScanOpenBrace; }
    int ClosesBody() const { return ScanCloseBrace; }
};

// Walks `text` as Analyse would go through it, from the cut of kind `cut` after `end` in a
// node at `place`, and records that cut and every later one. It stops where a walk of one
// line cannot know what they would do (a directive, a literal or a comment that goes on, a
// brace that is blanked out inside a statement); the analysis then goes on from there by
// itself.
void StatementEnds(std::string_view text, size_t end, Cut cut, RestPlace place,
                   const AnalysisContext& context, std::vector<Break>& breaks)
{
    const size_t length = text.size();
    auto skipBlanks = [&](size_t at) {
        while (at < length && IsBlank(text[at]))
            ++at;
        return at;
    };
    auto breakAt = [&](size_t at, size_t resume) {
        if (resume >= length || !IsCutRest(text, at))
            return false;
        breaks.push_back({at, resume});
        return true;
    };
    size_t i = 0;
    // Makes the cut after `at`; false when the walk ends there.
    auto cutAfter = [&](size_t at, Cut kind) {
        if (kind == Cut::Statement) {
            i = at;
            return breakAt(at, at);
        }
        size_t resume = skipBlanks(at);
        if (kind == Cut::Close && resume < length && text[resume] == ';') {
            // The ";" right after the brace is taken by the closed body: it goes on a piece
            // of its own, which the analysis then drops as it drops such a line. What
            // follows the ";" must be worth a piece too, or the line is not broken here.
            const size_t after = skipBlanks(resume + 1);
            if (after >= length || !IsCutRest(text, resume + 1))
                return false;
            breaks.push_back({at, resume});
            at = resume + 1;
            resume = after;
        }
        i = resume;
        return breakAt(at, resume);
    };

    if (!cutAfter(end, cut))
        return;
    for (;;) {
        // A statement starts at i.
        i = skipBlanks(i);
        if (i >= length)
            return;
        const bool closes = BraceCloses(place, context.levelFloor);
        LongLineRest rest{i, text, !closes};
        const int code = ReadStatement(rest, context).code;
        switch (code) {
        case ScanSemicolon:
        case ScanComment:
        case ScanInertBrace:
            if (!cutAfter(rest.at, Cut::Statement))
                return;
            break;
        case ScanOpenBrace:
            if (!cutAfter(rest.at, Cut::Open))
                return;
            place = {place.level + 1, false};
            break;
        case ScanCloseBrace:
            if (!closes || !cutAfter(rest.at, Cut::Close))
                return;
            place = {place.level - 1, false};
            break;
        default:
            // A line of its own (nothing, labels, a directive, a line comment) or the end of
            // the line before the statement's.
            return;
        }
    }
}

// When the rest of `line` after the cut of kind `cut` after `column` is long, breaks the line
// there and at every later cut that StatementEnds finds in it.
void BreakLongRest(StringsOfNode& lines, StringOfNode* line, size_t column, Cut cut,
                   RestPlace place, const AnalysisContext& context)
{
    if (!context.loadingMode || line->text.size() - column <= longLine)
        return;
    // Tabs are expanded from where the rest starts, as the analysis would expand them in the
    // rest after the cut; a line that continues a literal still has its tabs.
    if (line->text.find('\t', column) != Text::npos) {
        const auto ownedRest = std::make_unique<StringOfNode>();
        StringOfNode& rest = *ownedRest;
        rest.text = After(line->text, static_cast<int>(column));
        // The ";" that a closed body takes is out of the rest before its tabs are expanded:
        // it goes back where it stood, and the tabs after it stop where the analysis's stop.
        size_t semicolon = Text::npos;
        size_t semicolonColumn = 0;
        if (cut == Cut::Close) {
            size_t at = 0;
            while (at < rest.text.size() && IsBlank(rest.text[at])) {
                semicolonColumn = rest.text[at] == '\t' ? semicolonColumn + 8 - semicolonColumn % 8
                                                        : semicolonColumn + 1;
                ++at;
            }
            if (at < rest.text.size() && rest.text[at] == ';') {
                semicolon = at;
                rest.text.erase(at, 1);
            }
        }
        ExpandTabs(rest);
        if (semicolon != Text::npos)
            rest.text.insert(std::min(semicolonColumn, rest.text.size()), 1, ';');
        line->text.resize(column);
        line->text += rest.text;
    }
    std::vector<Break> breaks;
    StatementEnds(line->text, column, cut, place, context, breaks);
    if (breaks.empty())
        return;
    const LineText whole = std::move(line->text);
    line->text = whole.Slice(0, breaks.front().end);
    StringOfNode* const savedCurrent = lines.current;
    lines.current = line;
    for (size_t k = 0; k < breaks.size(); ++k) {
        const size_t to = k + 1 < breaks.size() ? breaks[k + 1].end : whole.size();
        lines.AddAfterString();
        lines.current->text = whole.Slice(breaks[k].resume, to - breaks[k].resume);
    }
    lines.current = savedCurrent;
}

// What follows the brace at the 1-based `column` of `line`, the `lineIndex`th of n's lines,
// goes to `to`, whose one line is empty: the rest of the line and the lines after it. The
// brace goes; what stands before it stays as it is.
void MoveAfterBrace(Node& n, StringOfNode* line, int column, int lineIndex, Node& to)
{
    to.strings.first->text = line->text.Slice(static_cast<size_t>(column));
    line->text.resize(static_cast<size_t>(column - 1));
    if (!IsLastLine(line))
        n.strings.MoveTailTo(line->next, n.strings.count - lineIndex, to.strings);
}

// The first line of `lines`, which began right after a brace, as a statement's first line
// begins: tabs expanded, blanks trimmed. It becomes the current line.
StringOfNode& TrimAfterBrace(StringsOfNode& lines)
{
    StringOfNode& first = *lines.first;
    ExpandTabs(first);
    Trim(first.text);
    lines.current = &first;
    return first;
}

}  // namespace

void HandOverEnd(Node& from, Node& to)
{
    to.added = from.added;
    from.added = 0;
    to.keptBraces = from.keptBraces;
}

Node& OpenBody(Node& n, StringOfNode* line, int column, int lineIndex)
{
    if (n.count > 0)
        DetachBody(n);
    // A new body closes as its kind says.
    n.closer = CloseByKind;
    n.AddAfterSubNode();
    Node& body = *n.curSub;
    HandOverEnd(n, body);
    MoveAfterBrace(n, line, column, lineIndex, body);
    TrimRight(line->text);
    n.RefreshFirstLine();
    if (TrimAfterBrace(body.strings).text.empty() && body.strings.count > 1)
        body.strings.DeleteString();
    return body;
}

Node* CloseBody(Node& n, StringOfNode* line, int column, int lineIndex, bool loadingMode)
{
    Node* parent = n.parent;
    Node* grandparent = parent->parent;
    grandparent->curSub = parent;
    while (n.next != &n) {
        parent->curSub = n.next;
        grandparent->MoveSubNodeAfter(*parent);
    }
    grandparent->curSub = parent;
    grandparent->AddAfterSubNode();
    Node* rest = grandparent->curSub;
    HandOverEnd(n, *rest);
    // What is left before the brace is trimmed below.
    MoveAfterBrace(n, line, column, lineIndex, *rest);
    NoteFields(*parent);
    parent->closer = TakeCloser(rest->strings, loadingMode);

    TrimRight(line->text);
    if (line->text.empty()) {
        if (line != n.strings.first)
            DeleteLine(n.strings, line);
        else if (&n != parent->firstSub)
            DeleteSubNode(*parent, &n);
    }

    if (TrimAfterBrace(rest->strings).text.empty()) {
        if (rest->strings.count > 1) {
            rest->strings.DeleteString();
        } else {
            DeleteSubNode(*grandparent, rest);
            return nullptr;
        }
    }
    return rest;
}

void JoinFollowing(Node& n)
{
    NoteFields(n);
    Node& parent = *n.parent;
    Node* following = n.next;
    const NodeState state = following->state;
    StringsOfNode& taken = following->strings;
    // The empty first line of a block with a body is not written: it only says that nothing
    // stands before the "{". Joined behind other lines it would be written as a blank line
    // that the user never typed.
    if (following->count > 0 && taken.first->text.empty() && taken.count > 1) {
        taken.current = taken.first;
        taken.DeleteString();
    }
    if (following->count == 0 || !taken.first->text.empty() || taken.count > 1)
        n.strings.TakeAllFrom(taken);
    following->MoveSubNodesTo(n);
    n.SetState(state);
    n.kind = following->kind;
    n.closer = following->closer;
    n.added = following->added;
    n.keptBraces |= following->keptBraces;
    n.colorIndex = n.ColorIndex();
    parent.curSub = following;
    parent.DeleteSubNode();
    parent.curSub = &n;
}

void RepairRunOut(Node& n, int result)
{
    auto appendEmptyLine = [&n] {
        AppendEmptyLine(n.strings);
        n.added |= AddedContinuation;
    };
    auto closeComment = [&n] {
        n.strings.last->text += "*/";
        n.added |= AddedCommentClose;
    };
    if (n.count > 0) {
        if (result == ScanOpenComment)
            closeComment();
        if (result == ScanDirectiveOpen) {
            DetachBody(n);
            appendEmptyLine();
        }
    } else {
        if (result == ScanDirectiveOpen || result == ScanLiteralRunsOut)
            appendEmptyLine();
        if (result == ScanOpenComment)
            closeComment();
    }
}

ScanGroup GroupOfScan(int result)
{
    switch (result) {
    case ScanBlank:
    case ScanDirective:
    case ScanLabel:
    case ScanLineComment:
    case ScanComment:
    case ScanSemicolon:
    case ScanOpenLiteral:
    case ScanInertBrace:
        return ScanGroup::Complete;
    case ScanDirectiveOpen:
    case ScanOpenComment:
    case ScanRunsOut:
    case ScanLiteralRunsOut:
        return ScanGroup::RunsPast;
    case ScanOpenBrace:
        return ScanGroup::OpenBrace;
    case ScanCloseBrace:
        return ScanGroup::CloseBrace;
    default:
        return ScanGroup::Other;
    }
}

void DetachBody(Node& n)
{
    NoteFields(n);
    Node& parent = *n.parent;
    parent.curSub = &n;
    parent.AddAfterSubNode();
    parent.curSub = &n;
    Node& detached = *n.next;

    const NodeState state = n.state;
    n.MoveSubNodesTo(detached);
    detached.SetState(state);
    detached.kind = n.kind;
    detached.closer = n.closer;
    detached.colorIndex = detached.ColorIndex();
    // n has no body left whose closing it could remember.
    n.closer = CloseByKind;
}

// Every step that the analysis would end by analysing a new node (a body after an opening
// brace, the rest after a closing one) goes on with that node in this loop instead: a file
// has as many braces as it likes, the stack does not.
long Analyse(Node& start, const AnalysisContext& context)
{
    Node* n = &start;
    long blankedCloseBraces = 0;
    for (;;) {
        Node* parent = n->parent;
        // A closing brace closes n's parent's body only in a block that has no body of its
        // own and lies above the floor. A brace in a top-level block would close the root's
        // body: the document has no such brace, so it is blanked out as one at the floor is.
        const bool bracesStray =
            n->count > 0 || n->level <= context.levelFloor || parent->IsRoot();
        const ScanResult scan = ScanStatement(n->strings, context, bracesStray);
        blankedCloseBraces += scan.blankedCloseBraces;
        // The scan normalises the lines it reads; a header's line may have emptied.
        n->RefreshFirstLine();
        const int result = scan.code;
        StringOfNode* const line = scan.scanLine;
        const int column = scan.scanCol;
        const int lineIndex = scan.scanLineIndex;
        NoteFields(*n);
        n->kind = KindOfLine(*n->strings.first);
        n->colorIndex = n->ColorIndex();

        switch (GroupOfScan(result)) {
        case ScanGroup::Complete: {
            if (result == ScanSemicolon || result == ScanComment || result == ScanInertBrace)
                BreakLongRest(n->strings, line, static_cast<size_t>(column), Cut::Statement,
                              {n->level, n->count > 0}, context);
            const int length = static_cast<int>(line->text.size());
            if (IsLastLine(line) && StaysWithStatement(After(line->text, column))) {
                if (n->count == 0) {
                    if (!IsCleanLeaf(*n))
                        Fatal("Fatal error \u21161 function Analyse");
                    return blankedCloseBraces;
                }
                n->RefreshFirstLine();
                if (result == ScanBlank || result == ScanLabel || result == ScanLineComment)
                    return blankedCloseBraces;
                DetachBody(*n);
                return blankedCloseBraces;
            }

            parent->curSub = n;
            parent->AddBeforeSubNode();
            Node* before = parent->curSub;
            parent->curSub = n;
            before->kind = n->kind;
            before->keptBraces = n->keptBraces;
            if (lineIndex > 1)
                n->strings.MoveHeadTo(line, lineIndex - 1, before->strings);
            before->strings.current->text = line->text.Slice(0, static_cast<size_t>(column));

            // A statement that is only ";" stays: the ";" that followed a closing brace has
            // already been taken out by the brace, and any other one is an empty statement
            // that the code needs.
            if (column == length) {
                if (n->strings.count > 1)
                    DeleteLine(n->strings, line);
            } else {
                line->text.erase(0, static_cast<size_t>(column));
            }
            if (context.loadingMode && result == ScanSemicolon) {
                TakeStraySemicolon(*parent, before);
                parent->curSub = n;
            }
            n->RefreshFirstLine();
            break;
        }

        case ScanGroup::RunsPast: {
            if (n->count == 0 && n->next != n) {
                if (!IsCleanLeaf(*n))
                    Fatal("Fatal error \u21162 function Analyse");
                // The statement goes on in the next block: join that block to this one.
                JoinFollowing(*n);
                break;
            }
            RepairRunOut(*n, result);
            // An initializer left open would take the braces that the writer puts after
            // these lines (the body's "{", the enclosing block's "}") as its own: it is
            // closed on a line of its own, as an open comment is closed.
            if (scan.scanOpenBraces > 0 && (n->count > 0 || n->level > 1)) {
                AppendEmptyLine(n->strings);
                n->strings.last->text.assign(static_cast<size_t>(scan.scanOpenBraces), '}');
                n->added = 0;
            }
            n->RefreshFirstLine();
            return blankedCloseBraces;
        }

        case ScanGroup::OpenBrace: {
            BreakLongRest(n->strings, line, static_cast<size_t>(column), Cut::Open,
                          {n->level + 1, false}, context);
            Node& body = OpenBody(*n, line, column, lineIndex);
            // A line that held only the brace goes, but for the header's first: empty, that
            // one says that nothing stands before the brace.
            if (line->text.empty() && line != n->strings.first)
                DeleteLine(n->strings, line);
            n = &body;
            break;
        }

        case ScanGroup::CloseBrace: {
            BreakLongRest(n->strings, line, static_cast<size_t>(column), Cut::Close,
                          {n->level - 1, false}, context);
            Node* rest = CloseBody(*n, line, column, lineIndex, context.loadingMode);
            if (rest == nullptr)
                return blankedCloseBraces;
            n = rest;
            break;
        }

        case ScanGroup::Other:
            return blankedCloseBraces;
        }
    }
}

}  // namespace quillet
