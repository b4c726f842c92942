#pragma once

#include "model/line_text.h"
#include "model/tree_memory.h"

#include <string>
#include <string_view>

namespace quillet {

// Characters: bytes, no line end. Columns that leave the model (the scan position) count from
// 1; code here uses 0-based indices and says so where it converts. A line's own characters
// are a LineText; Text is any other piece of text.
using Text = std::string;

// One source line, linked into the line list of its block. The ends of a list are marked by
// self-links, so a free-standing line points to itself both ways.
struct StringOfNode {
    LineText text;             // the characters of the line
    Ref<StringOfNode> prev;    // previous line of the list; itself when first or free-standing
    Ref<StringOfNode> next;    // next line of the list; itself when last or free-standing

    StringOfNode() : prev(this), next(this) { text.MarkAsLine(); }
    explicit StringOfNode(std::string_view initial) : text(initial), prev(this), next(this)
    {
        text.MarkAsLine();
    }
    StringOfNode(const StringOfNode&) = delete;
    StringOfNode& operator=(const StringOfNode&) = delete;

    // Lines live where links to them fit in 32 bits: every line is made with new.
    static void* operator new(std::size_t size) { return tree_memory::Allocate(size); }
    static void operator delete(void* line) { tree_memory::Release(line, sizeof(StringOfNode)); }
};

// What a line begins with. The values have gaps and the analysis tests some of them as
// ranges, so they are fixed.
namespace LineClass {
constexpr int Blank = 1;
constexpr int Preprocessor = 2;
constexpr int LabelOnly = 3;
constexpr int LineComment = 4;
constexpr int BlockComment = 5;
constexpr int For = 6;
constexpr int If = 7;
constexpr int Else = 8;
constexpr int While = 10;
constexpr int Do = 11;
constexpr int Try = 12;
constexpr int Catch = 13;
constexpr int Switch = 14;
constexpr int Case = 15;
constexpr int Enum = 17;
constexpr int Other = 18;
constexpr int Class = 19;
constexpr int Struct = 20;
}  // namespace LineClass

// A blank is any character with a code from 0 to 32.
inline bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// A letter, "_" or, after the first character, a digit: what the keywords and labels that
// classify a line are made of.
bool IsIdentifierCharacter(char c, bool first);

void TrimLeft(Text& text);
void TrimRight(Text& text);
void Trim(Text& text);
void TrimLeft(LineText& text);
void TrimRight(LineText& text);
void Trim(LineText& text);
// The text without its blanks on the right, or on both sides.
std::string_view TrimmedRight(std::string_view text);
std::string_view Trimmed(std::string_view text);

int ClassifyLine(const StringOfNode& line);
int ClassifyText(std::string_view text);
// ClassifyText of a view of a text; with `closeBracesAreBlanks`, the closing braces where
// only blanks may stand (before a word and before a label's colon) count as blanks, as if
// they had been blanked out.
int ClassifyLead(std::string_view text, bool closeBracesAreBlanks);

// Where the run of blanks, closing braces, words and label colons at the start of `text`
// ends: the closing braces before it are those that ClassifyLead can take as blanks, and
// those that a scan blanks out as stray ones before it classifies a line.
size_t LeadWithBracesEnd(std::string_view text);

// Tabs to spaces with stops every 8 columns, then trailing blanks removed. A tab inside a
// string or character literal (a raw string too) stays a tab: it is a character of the
// string. `startsInComment`: the line begins inside a block comment.
void ExpandTabs(StringOfNode& line, bool startsInComment = false);

// ExpandTabs, then RemoveLeadingSpaces(line, indent); a negative `indent` stands for all the
// spaces that then lead the line. Returns the indent used. Most lines are indented by tabs
// alone: those keep their characters where they lie.
int ExpandTabsAndRemove(StringOfNode& line, int indent, bool startsInComment = false);

// The text without its blanks on the right, except a tab inside a literal that the line
// leaves open: typed there, it is a character of the string the user is writing.
std::string_view TrimmedRightKeepingLiteralTabs(std::string_view text);

// Whether a line that begins inside a block comment when `startsInComment` ends inside one,
// literals and line comments read as the compiler reads them.
bool EndsInsideComment(std::string_view text, bool startsInComment);

// Whether a line that begins inside a block comment when `startsInComment` ends inside a
// string or character literal that it leaves open.
bool EndsInsideLiteral(std::string_view text, bool startsInComment);

// Spaces (code 32 only) before the first other character.
int LeadingSpaces(const StringOfNode& line);

// Removes min(n, LeadingSpaces(line)) characters from the start.
void RemoveLeadingSpaces(StringOfNode& line, int n);

}  // namespace quillet
