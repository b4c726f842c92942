#include "model/analyse.h"

#include "model/integrity.h"
#include "model/scanner.h"

namespace quillet {

int levelFloor = 1;

namespace {

std::uint8_t KindOfClass(int lineClass)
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

std::uint8_t KindOfLine(const StringOfNode& firstLine)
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
Text After(const Text& text, int column)
{
    return text.substr(static_cast<size_t>(column));
}

// How a body that a closing brace has just ended is to be closed, read from `rest`, the text
// that followed the brace. When the next thing (blank lines aside) is a ";", that ";" is taken
// out of the text: the writer puts it back as "};". Writing "};" after every body that is not
// an "if", "else" or "do" breaks code that goes on after the brace with a name, a ")" or a
// "catch".
std::uint8_t TakeCloser(StringsOfNode& rest)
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
            Text left = line->text;
            TrimRight(left);
            if (left.empty() && line != rest.first)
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
    Text text = statement->strings.first->text;
    Trim(text);
    if (statement->strings.count != 1 || text != ";")
        return;
    Node* before = statement;
    do {
        if (before->prev == before)
            return;
        before = before->prev;
    } while (IsBlankLeaf(*before));
    if (before->count == 0 || !before->ClosesBare())
        return;
    before->closer = CloseSemicolon;
    DeleteSubNode(parent, statement);
}

}  // namespace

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
    Node& parent = *n.parent;
    parent.curSub = &n;
    parent.AddAfterSubNode();
    parent.curSub = &n;
    Node& detached = *n.next;

    std::uint8_t state = n.state;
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
void Analyse(Node& start)
{
    Node* n = &start;
    for (;;) {
        Node* parent = n->parent;
        const int result = ScanStatement(n->strings);
        StringOfNode* const line = scanLine;
        const int column = scanCol;
        const int lineIndex = scanLineIndex;
        n->kind = KindOfLine(*n->strings.first);
        n->colorIndex = n->ColorIndex();

        switch (GroupOfScan(result)) {
        case ScanGroup::Complete: {
            const int length = static_cast<int>(line->text.size());
            if (IsLastLine(line)) {
                int restClass = ClassifyText(After(line->text, column));
                if (restClass == LineClass::Blank || restClass == LineClass::LabelOnly ||
                    restClass == LineClass::LineComment) {
                    if (n->count == 0) {
                        if (!IsCleanLeaf(*n))
                            Fatal("Fatal error \u21161 function Analyse");
                        return;
                    }
                    if (result == ScanBlank || result == ScanLabel ||
                        result == ScanLineComment)
                        return;
                    DetachBody(*n);
                    return;
                }
            }

            parent->curSub = n;
            parent->AddBeforeSubNode();
            Node* before = parent->curSub;
            parent->curSub = n;
            before->kind = n->kind;
            if (lineIndex > 1)
                n->strings.MoveHeadTo(line, lineIndex - 1, before->strings);
            before->strings.current->text = line->text.substr(0, static_cast<size_t>(column));

            // A statement that is only ";" stays: the ";" that followed a closing brace has
            // already been taken out by the brace, and any other one is an empty statement
            // that the code needs.
            if (column == length) {
                if (n->strings.count > 1)
                    DeleteLine(n->strings, line);
            } else {
                line->text.erase(0, static_cast<size_t>(column));
            }
            if (loadingMode && result == ScanSemicolon) {
                TakeStraySemicolon(*parent, before);
                parent->curSub = n;
            }
            scanCol = 0;
            break;
        }

        case ScanGroup::RunsPast: {
            if (n->count == 0 && n->next != n) {
                if (!IsCleanLeaf(*n))
                    Fatal("Fatal error \u21162 function Analyse");
                // The statement goes on in the next block: join that block to this one.
                Node* following = n->next;
                const std::uint8_t state = following->state;
                n->strings.TakeAllFrom(following->strings);
                following->MoveSubNodesTo(*n);
                n->SetState(state);
                n->kind = following->kind;
                n->closer = following->closer;
                n->colorIndex = n->ColorIndex();
                DeleteSubNode(*parent, following);
                parent->curSub = n;
                break;
            }
            const bool hadBody = n->count > 0;
            if (hadBody) {
                if (result == ScanOpenComment)
                    n->strings.last->text += "*/";
                if (result == ScanDirectiveOpen) {
                    DetachBody(*n);
                    AppendEmptyLine(n->strings);
                }
            } else {
                if (result == ScanDirectiveOpen || result == ScanLiteralRunsOut)
                    AppendEmptyLine(n->strings);
                if (result == ScanOpenComment)
                    n->strings.last->text += "*/";
            }
            // An initializer left open would take the braces that the writer puts after
            // these lines (the body's "{", the enclosing block's "}") as its own: it is
            // closed on a line of its own, as an open comment is closed.
            if (scanOpenBraces > 0 && (hadBody || n->level > 1)) {
                AppendEmptyLine(n->strings);
                n->strings.last->text.assign(static_cast<size_t>(scanOpenBraces), '}');
            }
            return;
        }

        case ScanGroup::OpenBrace: {
            if (n->count > 0)
                DetachBody(*n);
            n->closer = CloseByKind;
            n->AddAfterSubNode();
            Node* body = n->curSub;
            body->strings.first->text = After(line->text, column);
            line->text.resize(static_cast<size_t>(column - 1));
            if (!IsLastLine(line))
                n->strings.MoveTailTo(line->next, n->strings.count - lineIndex, body->strings);
            TrimRight(line->text);
            if (line->text.empty() && line != n->strings.first)
                DeleteLine(n->strings, line);

            StringOfNode* first = body->strings.first;
            ExpandTabs(*first);
            Trim(first->text);
            body->strings.current = first;
            if (first->text.empty() && body->strings.count > 1)
                body->strings.DeleteString();
            n = body;
            break;
        }

        case ScanGroup::CloseBrace: {
            // A brace in a top-level block would close the root's body: the document has
            // no such brace, so it is ignored like one at or below the floor.
            if (n->count > 0 || n->level <= levelFloor || parent->IsRoot()) {
                line->text[static_cast<size_t>(column - 1)] = ' ';
                break;
            }
            Node* grandparent = parent->parent;
            grandparent->curSub = parent;
            while (n->next != n) {
                parent->curSub = n->next;
                grandparent->MoveSubNodeAfter(*parent);
            }
            grandparent->curSub = parent;
            grandparent->AddAfterSubNode();
            Node* rest = grandparent->curSub;

            line->text[static_cast<size_t>(column - 1)] = ' ';
            rest->strings.first->text = After(line->text, column);
            line->text.resize(static_cast<size_t>(column));
            if (!IsLastLine(line))
                n->strings.MoveTailTo(line->next, n->strings.count - lineIndex, rest->strings);
            parent->closer = TakeCloser(rest->strings);

            TrimRight(line->text);
            if (line->text.empty()) {
                if (line != n->strings.first)
                    DeleteLine(n->strings, line);
                else if (n != parent->firstSub)
                    DeleteSubNode(*parent, n);
            }

            StringOfNode* first = rest->strings.first;
            ExpandTabs(*first);
            Trim(first->text);
            rest->strings.current = first;
            if (first->text.empty()) {
                if (rest->strings.count > 1) {
                    rest->strings.DeleteString();
                } else {
                    DeleteSubNode(*grandparent, rest);
                    return;
                }
            }
            n = rest;
            break;
        }

        case ScanGroup::Other:
            return;
        }
    }
}

}  // namespace quillet
