#include "model/source_line.h"

#include "model/encoding.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quillet {

void TrimLeft(Text& text)
{
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    text.erase(0, start);
}

void TrimRight(Text& text)
{
    size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1]))
        --end;
    text.resize(end);
}

void Trim(Text& text)
{
    TrimRight(text);
    TrimLeft(text);
}

std::string_view TrimmedRight(std::string_view text)
{
    size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1]))
        --end;
    return text.substr(0, end);
}

std::string_view Trimmed(std::string_view text)
{
    text = TrimmedRight(text);
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    return text.substr(start);
}

void TrimLeft(LineText& text)
{
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    text.erase(0, start);
}

void TrimRight(LineText& text)
{
    text.resize(TrimmedRight(text).size());
}

void Trim(LineText& text)
{
    TrimRight(text);
    TrimLeft(text);
}

bool IsIdentifierCharacter(char c, bool first)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')
        return true;
    return !first && c >= '0' && c <= '9';
}

namespace {

struct Keyword {
    std::string_view word;
    int lineClass;
};

// Compared in this order; the first equal one decides.
constexpr std::array<Keyword, 12> keywords{{
    {"for", LineClass::For},
    {"if", LineClass::If},
    {"else", LineClass::Else},
    {"while", LineClass::While},
    {"do", LineClass::Do},
    {"try", LineClass::Try},
    {"catch", LineClass::Catch},
    {"switch", LineClass::Switch},
    {"case", LineClass::Case},
    {"enum", LineClass::Enum},
    {"class", LineClass::Class},
    {"struct", LineClass::Struct},
}};

}  // namespace

int ClassifyText(std::string_view s)
{
    return ClassifyLead(s, false);
}

int ClassifyLead(std::string_view s, bool closeBracesAreBlanks)
{
    auto isBlank = [closeBracesAreBlanks](char c) {
        return IsBlank(c) || (closeBracesAreBlanks && c == '}');
    };
    bool labelPassed = false;
    for (;;) {
        while (!s.empty() && isBlank(s.front()))
            s.remove_prefix(1);
        if (s.empty())
            return labelPassed ? LineClass::LabelOnly : LineClass::Blank;
        if (s.front() == '#')
            return LineClass::Preprocessor;

        size_t wordLength = 0;
        while (wordLength < s.size() && IsIdentifierCharacter(s[wordLength], wordLength == 0))
            ++wordLength;
        std::string_view word = s.substr(0, wordLength);
        for (const Keyword& keyword : keywords) {
            if (word == keyword.word)
                return keyword.lineClass;
        }

        if (s.size() >= 2 && s[0] == '/' && s[1] == '/')
            return LineClass::LineComment;
        if (s.size() >= 2 && s[0] == '/' && s[1] == '*')
            return LineClass::BlockComment;
        if (word.empty())
            return LineClass::Other;

        s.remove_prefix(wordLength);
        while (!s.empty() && isBlank(s.front()))
            s.remove_prefix(1);
        if (s.empty() || s.front() != ':')
            return LineClass::Other;
        s.remove_prefix(1);
        labelPassed = true;
    }
}

size_t LeadWithBracesEnd(std::string_view text)
{
    size_t at = 0;
    auto skipBracesAndBlanks = [&] {
        while (at < text.size() && (text[at] == '}' || IsBlank(text[at])))
            ++at;
    };
    for (;;) {
        skipBracesAndBlanks();
        const size_t wordStart = at;
        while (at < text.size() && IsIdentifierCharacter(text[at], at == wordStart))
            ++at;
        if (at == wordStart)
            return at;
        skipBracesAndBlanks();
        if (at >= text.size() || text[at] != ':')
            return at;
        ++at;
    }
}

int ClassifyLine(const StringOfNode& line)
{
    return ClassifyText(line.text);
}

namespace {

// Whether the quote at `at` opens a raw string literal: R"delimiter(...)delimiter", after
// one of the prefixes that may stand before the R.
bool OpensRawString(std::string_view text, size_t at)
{
    size_t start = at;
    while (start > 0 && IsIdentifierCharacter(text[start - 1], false))
        --start;
    const std::string_view prefix = text.substr(start, at - start);
    return prefix == "R" || prefix == "u8R" || prefix == "uR" || prefix == "UR" ||
           prefix == "LR";
}

// Reads `text` as C does, to tell the tabs that stand inside string and character literals
// (raw strings included) from the others. Calls `outside(from, to)` for each run of bytes
// outside literals and `inside(from, to)` for each run inside one; a literal not closed on
// the line runs to its end. Returns whether the line ends inside a block comment.
template<typename Outside, typename Inside>
bool SplitAtLiterals(std::string_view text, bool startsInComment, Outside outside,
                     Inside inside)
{
    const size_t length = text.size();
    size_t at = 0;
    size_t runStart = 0;
    bool inComment = startsInComment;
    while (at < length) {
        const char c = text[at];
        if (inComment) {
            if (c == '*' && at + 1 < length && text[at + 1] == '/') {
                inComment = false;
                ++at;
            }
            ++at;
            continue;
        }
        if (c == '/' && at + 1 < length && text[at + 1] == '/') {
            at = length;
            break;
        }
        if (c == '/' && at + 1 < length && text[at + 1] == '*') {
            inComment = true;
            at += 2;
            continue;
        }
        if (c != '"' && c != '\'') {
            ++at;
            continue;
        }
        // A literal: from its opening quote to its closing one.
        outside(runStart, at + 1);
        size_t end = length;
        if (c == '"' && OpensRawString(text, at)) {
            const size_t open = text.find('(', at + 1);
            if (open != std::string_view::npos) {
                std::string closing(")");
                closing.append(text.substr(at + 1, open - at - 1));
                closing += '"';
                const size_t close = text.find(closing, open + 1);
                if (close != std::string_view::npos)
                    end = close + closing.size() - 1;
            }
        } else {
            for (size_t i = at + 1; i < length; ++i) {
                if (text[i] == '\\') {
                    ++i;
                } else if (text[i] == c) {
                    end = i;
                    break;
                }
            }
        }
        inside(at + 1, end);
        at = end + 1;
        runStart = std::min(end, length);
    }
    outside(runStart, length);
    return inComment;
}

}  // namespace

std::string_view TrimmedRightKeepingLiteralTabs(std::string_view text)
{
    const std::string_view trimmed = TrimmedRight(text);
    if (text.find('\t', trimmed.size()) == std::string_view::npos)
        return trimmed;
    // Only a literal that the line leaves open reaches into its trailing blanks.
    size_t end = trimmed.size();
    SplitAtLiterals(
        text, false, [](size_t, size_t) {},
        [&](size_t from, size_t to) {
            for (size_t at = std::max(from, end); at < to; ++at) {
                if (text[at] == '\t')
                    end = at + 1;
            }
        });
    return text.substr(0, end);
}

bool EndsInsideComment(std::string_view text, bool startsInComment)
{
    if (!startsInComment && text.find("/*") == std::string_view::npos)
        return false;
    auto nothing = [](size_t, size_t) {};
    return SplitAtLiterals(text, startsInComment, nothing, nothing);
}

bool EndsInsideLiteral(std::string_view text, bool startsInComment)
{
    if (text.find_first_of("\"'") == std::string_view::npos)
        return false;
    // A literal that the line leaves open runs to its end; one closed on its last character
    // ends before it.
    bool open = false;
    SplitAtLiterals(
        text, startsInComment, [&](size_t from, size_t to) { open = open && from == to; },
        [&](size_t, size_t to) { open = to == text.size(); });
    return open;
}

void ExpandTabs(StringOfNode& line, bool startsInComment)
{
    if (line.text.find('\t') != LineText::npos) {
        // Tab stops are counted in the cells the text takes on screen: in UTF-8 a character
        // of several bytes is one cell, or two when it is wide.
        const std::string_view text = line.text;
        const bool bytesAreCells = textEncoding == Encoding::Windows1251 || IsAscii(text);
        Text expanded;
        expanded.reserve(text.size() + 16);
        size_t cells = 0;
        // A tab inside a literal stays a tab: it is part of the string the program holds.
        // It still takes the cells up to the next stop, as the view shows it.
        auto copy = [&](size_t from, size_t to, bool keepTabs) {
            for (size_t at = from; at < to;) {
                if (text[at] == '\t') {
                    if (keepTabs)
                        expanded += '\t';
                    else
                        expanded.append(8 - cells % 8, ' ');
                    cells += 8 - cells % 8;
                    ++at;
                    continue;
                }
                size_t bytes = 1;
                int width = 1;
                if (!bytesAreCells) {
                    const Character character = CharacterAt(textEncoding, text, at);
                    bytes = static_cast<size_t>(character.bytes);
                    width = CellWidth(character.code);
                }
                expanded.append(text.substr(at, std::min(bytes, to - at)));
                cells += static_cast<size_t>(width);
                at += bytes;
            }
        };
        SplitAtLiterals(
            text, startsInComment, [&](size_t from, size_t to) { copy(from, to, false); },
            [&](size_t from, size_t to) { copy(from, to, true); });
        line.text = TrimmedRightKeepingLiteralTabs(expanded);
        return;
    }
    TrimRight(line.text);
}

int ExpandTabsAndRemove(StringOfNode& line, int indent, bool startsInComment)
{
    const std::string_view text = line.text;
    // The run of blanks that leads the line, and the width it takes with its tabs expanded.
    size_t lead = 0;
    size_t width = 0;
    while (lead < text.size() && (text[lead] == ' ' || text[lead] == '\t')) {
        width = text[lead] == '\t' ? width + 8 - width % 8 : width + 1;
        ++lead;
    }
    const std::string_view rest = TrimmedRight(text.substr(lead));
    if (text.find('\t', lead) != std::string_view::npos || (rest.empty() && lead < text.size())) {
        // Tabs further in, or a line of other blanks: expanded the long way.
        ExpandTabs(line, startsInComment);
        if (indent < 0)
            indent = LeadingSpaces(line);
        RemoveLeadingSpaces(line, indent);
        return indent;
    }
    if (rest.empty()) {
        line.text.clear();
        return std::max(indent, 0);
    }
    // The line is `width` spaces and `rest`.
    if (indent < 0)
        indent = static_cast<int>(width);
    const size_t kept = width - std::min(width, static_cast<size_t>(std::max(indent, 0)));
    // The spaces that stay are the last ones of the leading run, when no tab is among them.
    if (kept <= lead && text.substr(lead - kept, kept).find('\t') == std::string_view::npos) {
        line.text.erase(0, lead - kept);
        line.text.resize(kept + rest.size());
        return indent;
    }
    Text normalised(kept, ' ');
    normalised += rest;
    line.text = normalised;
    return indent;
}

int LeadingSpaces(const StringOfNode& line)
{
    size_t count = 0;
    while (count < line.text.size() && line.text[count] == ' ')
        ++count;
    return static_cast<int>(count);
}

void RemoveLeadingSpaces(StringOfNode& line, int n)
{
    if (n <= 0)
        return;
    size_t limit = std::min(line.text.size(), static_cast<size_t>(n));
    size_t count = 0;
    while (count < limit && line.text[count] == ' ')
        ++count;
    line.text.erase(0, count);
}

}  // namespace quillet
