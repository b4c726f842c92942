#include "document/tree_writer.h"

#include <algorithm>

namespace quillet {

namespace {

// Whether the next line of a block still lies inside a string or character literal that a
// final backslash continues, inside a block comment, or inside a directive that a final
// backslash continues. Read as the scanner reads: literals in directives are not looked for.
enum class Carry { Code, Comment, Literal, Directive };

bool EndsWithOddBackslashes(std::string_view text)
{
    size_t count = 0;
    while (count < text.size() && text[text.size() - 1 - count] == '\\')
        ++count;
    return count % 2 == 1;
}

bool IsDirective(std::string_view text)
{
    for (char c : text) {
        if (!IsBlank(c))
            return c == '#';
    }
    return false;
}

// `lineComment`, if given, learns whether the line ends in a line comment.
Carry CarryAfter(std::string_view text, Carry carry, char& quote, bool* lineComment = nullptr)
{
    if (carry == Carry::Directive || (carry == Carry::Code && IsDirective(text)))
        return !text.empty() && text.back() == '\\' ? Carry::Directive : Carry::Code;
    const size_t length = text.size();
    size_t i = 0;
    while (i < length) {
        if (carry == Carry::Comment) {
            size_t end = text.find("*/", i);
            if (end == Text::npos)
                return Carry::Comment;
            i = end + 2;
            carry = Carry::Code;
        } else if (carry == Carry::Literal) {
            while (i < length && text[i] != quote)
                i += text[i] == '\\' ? 2 : 1;
            if (i >= length)
                break;
            ++i;
            carry = Carry::Code;
        } else {
            // Most of a line of code is none of these.
            while (i < length && text[i] != '/' && text[i] != '"' && text[i] != '\'')
                ++i;
            if (i == length)
                break;
            char c = text[i];
            if (c == '/' && i + 1 < length && text[i + 1] == '/') {
                if (lineComment != nullptr)
                    *lineComment = true;
                return Carry::Code;
            }
            if (c == '/' && i + 1 < length && text[i + 1] == '*') {
                carry = Carry::Comment;
                i += 2;
            } else if (c == '"' || c == '\'') {
                quote = c;
                carry = Carry::Literal;
                ++i;
            } else {
                ++i;
            }
        }
    }
    if (carry == Carry::Literal)
        return EndsWithOddBackslashes(text) ? Carry::Literal : Carry::Code;
    return carry;
}

// Whether a final backslash joins `line` to the line before it with no blank on either side
// of the join, so that blanks put before it would part what reads as one token.
bool SplicedIntoToken(const StringOfNode& line)
{
    const std::string_view before = line.prev->text;
    return !line.text.empty() && !IsBlank(line.text[0]) && before.size() >= 2 &&
           before.back() == '\\' && !IsBlank(before[before.size() - 2]);
}

// Indentation stops growing at this depth. Four blanks for every level of a file nested
// 50,000 deep would make the saved file grow with the square of its depth (gigabytes from a
// few hundred kilobytes); code is not nested this deep by hand.
constexpr int DeepestIndentedLevel = 32;

// Whether the first line of `following` goes on the line of the brace that closes `node`:
// "} else" and a do's "} while (x);".
bool Cuddles(const Node& node, const Node& following)
{
    if (!node.ClosesBare() || following.strings.first->text.empty())
        return false;
    if (following.kind == KindElse)
        return true;
    return node.kind == KindDo && following.kind == KindWhile && following.count == 0;
}

}  // namespace

TreeWriter::TreeWriter(const Layout& layout, std::string_view lineEnd, int baseLevel,
                       const Node* documentEnd)
    : layout(layout),
      canonical(layout == Layout{}),
      lineEnd(lineEnd),
      baseLevel(baseLevel),
      documentEnd(documentEnd)
{
    const std::string unit = IndentUnit(layout);
    unitSize = unit.size();
    for (int level = 0; level < DeepestIndentedLevel; ++level)
        indentation += unit;
}

void TreeWriter::Indent(const Node& node, std::string& out) const
{
    const int depth = std::clamp(node.level - baseLevel, 0, DeepestIndentedLevel);
    out.append(indentation, 0, unitSize * static_cast<size_t>(depth));
}

void TreeWriter::Settle(std::string& out)
{
    if (!cuddled)
        return;
    out += lineEnd;
    cuddled = false;
}

bool TreeWriter::Head(const Node& node, std::string& out, const std::function<bool()>& handOut)
{
    const bool hasBody = node.state != StateLeaf;
    // The reader turns the line end that ends a file into one more, empty, line: the last
    // line of the last top-level block. That line stands for the line end and writes
    // nothing, so that saving what was loaded gives the same bytes again; unless a final
    // backslash continues into it, when it is a line of its own.
    const bool endsDocument = &node == documentEnd && !hasBody;
    Carry carry = Carry::Code;
    char quote = '"';
    bool splicedComment = false;  // the line before ended in a line comment and a splice
    bool lineComment = false;     // the last line written ends in a line comment
    bool written = false;         // a line of the head has been written
    int number = 1;
    for (const StringOfNode* line = node.strings.first;; line = line->next, ++number) {
        const bool lastLine = line->next == line;
        if (lastLine && endsDocument && line->text.empty() &&
            (line->prev == line || line->prev->text.empty() ||
             line->prev->text.back() != '\\'))
            break;
        if (!line->text.empty() || number > 1 || !hasBody) {
            // A line that continues a literal is the literal's text: indenting it would
            // change the string. Outside comments, a line that a splice joins to a token
            // before it, as "#i\" and "f" make "#if", would have the token parted.
            const bool inComment = carry == Carry::Comment || splicedComment;
            if (written)
                out += lineEnd;
            std::string_view text = line->text;
            // A block's indentation is the writer's: blanks that typing left in front of its
            // first statement (a Tab at a line's start, the blank before a comment typed after
            // a statement) would go out as indentation that reading the file again, and
            // --format, take away.
            if (number == 1)
                text.remove_prefix(std::min(text.size(), text.find_first_not_of(" \t")));
            if (cuddled) {
                out += ' ';
                cuddled = false;
            } else if (carry != Carry::Literal &&
                       !(number > 1 && !inComment && SplicedIntoToken(*line)) &&
                       !(text.empty() && !canonical)) {
                Indent(node, out);
                // With tabs, the blanks that set a continuation line off its statement
                // are tabs too, as far as they fill them: tab stops are every 8 columns.
                if (layout.tabs && number > 1) {
                    size_t blanks = 0;
                    while (blanks < text.size() && text[blanks] == ' ')
                        ++blanks;
                    out.append(blanks / 8, '\t');
                    text.remove_prefix(blanks / 8 * 8);
                }
            }
            out += text;
            written = true;
        }
        // For the compiler a final backslash goes on with a line comment.
        lineComment = splicedComment;
        carry = CarryAfter(line->text, carry, quote, &lineComment);
        splicedComment = lineComment && !line->text.empty() && line->text.back() == '\\';
        if (lastLine)
            break;
        // A block of many lines (a long comment) goes out in pieces too.
        if (out.size() >= PieceSize && handOut && !handOut())
            return false;
    }
    Settle(out);
    if (!hasBody) {
        if (written)
            out += lineEnd;
        return true;
    }
    // The brace goes at the end of the header only where it stays code there and stays
    // this body's: not in a comment or a directive, not after a splice.
    const std::string_view last = node.strings.last->text;
    const bool attach = layout.attachBraces && written && carry == Carry::Code && !lineComment &&
                        !last.empty() && last.back() != '\\' &&
                        !IsDirective(node.strings.first->text) && !IsDirective(last);
    if (attach) {
        out += " {";
        out += lineEnd;
        return true;
    }
    if (written)
        out += lineEnd;
    Indent(node, out);
    out += '{';
    out += lineEnd;
    return true;
}

void TreeWriter::Close(const Node& node, const Node* following, std::string& out)
{
    Settle(out);
    Indent(node, out);
    out += node.ClosesBare() ? "}" : "};";
    if (layout.attachBraces && following != nullptr && Cuddles(node, *following)) {
        cuddled = true;
        return;
    }
    out += lineEnd;
}

}  // namespace quillet
