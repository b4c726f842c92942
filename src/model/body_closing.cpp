#include "model/body_closing.h"

#include "model/node.h"
#include "model/source_line.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quillet {

namespace {

bool IsWordCharacter(char c)
{
    return IsIdentifierCharacter(c, false) || static_cast<unsigned char>(c) >= 0x80;
}

// The code of a block's header lines on one line: comments and directives left out, each
// literal one quote (its characters could be any), lines joined by a blank.
std::string HeaderCode(const Node& block)
{
    std::string code;
    bool inComment = false;
    for (const StringOfNode* line = block.strings.first;; line = line->next) {
        const std::string_view text = line->text;
        const std::string_view trimmed = Trimmed(text);
        if (inComment || trimmed.empty() || trimmed.front() != '#') {
            for (size_t at = 0; at < text.size(); ++at) {
                const char c = text[at];
                if (inComment) {
                    if (c == '*' && at + 1 < text.size() && text[at + 1] == '/') {
                        inComment = false;
                        ++at;
                    }
                    continue;
                }
                if (c == '/' && at + 1 < text.size() && text[at + 1] == '/')
                    break;
                if (c == '/' && at + 1 < text.size() && text[at + 1] == '*') {
                    inComment = true;
                    ++at;
                    continue;
                }
                if (c == '"' || c == '\'') {
                    // A literal left open ends with its line, as for the compiler.
                    size_t end = at + 1;
                    while (end < text.size() && text[end] != c)
                        end += text[end] == '\\' ? 2 : 1;
                    at = std::min(end, text.size());
                    code += '"';
                    continue;
                }
                code += c;
            }
            code += ' ';
        }
        if (line == block.strings.last)
            break;
    }
    return code;
}

// Reads the header's code a token at a time: a word, a literal, or one other character.
class Tokens {
public:
    explicit Tokens(std::string_view code) : code(code) { Next(); }

    bool AtEnd() const { return token.empty(); }
    std::string_view Token() const { return token; }
    bool IsWord() const { return !token.empty() && IsWordCharacter(token.front()); }
    // The characters right before and right after the token, blank when there is none.
    char Before() const { return start > 0 ? code[start - 1] : ' '; }
    char After() const
    {
        const size_t end = start + token.size();
        return end < code.size() ? code[end] : ' ';
    }

    void Next()
    {
        size_t at = start + token.size();
        while (at < code.size() && IsBlank(code[at]))
            ++at;
        start = at;
        size_t end = at;
        if (end < code.size() && IsWordCharacter(code[end])) {
            while (end < code.size() && IsWordCharacter(code[end]))
                ++end;
        } else if (end < code.size()) {
            ++end;
        }
        token = code.substr(start, end - start);
    }

    // Passes a group from the opening character at the token to its closing one.
    void SkipGroup(char open, char close)
    {
        int depth = 0;
        for (; !AtEnd(); Next()) {
            if (token.front() == open)
                ++depth;
            else if (token.front() == close && --depth == 0)
                break;
        }
        Next();
    }

private:
    std::string_view code;
    std::string_view token;
    size_t start = 0;
};

bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> words)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Words whose parentheses hold no parameters: a head with them can still be a type's.
bool TakesParenthesesOfItsOwn(std::string_view word)
{
    return IsOneOf(word, {"__attribute__", "__attribute", "__declspec", "alignas", "_Alignas",
                          "decltype", "sizeof", "alignof", "_Alignof", "noexcept", "typeof",
                          "__typeof__"});
}

}  // namespace

bool BodyNeedsSemicolon(const Node& block)
{
    if (block.kind == KindIf || block.kind == KindElse || block.kind == KindDo ||
        block.kind == KindFor || block.kind == KindWhile || block.kind == KindSwitch)
        return false;
    const std::string code = HeaderCode(block);
    Tokens tokens(code);
    // What stands before the head: "typedef", "export", "template <...>", attributes.
    for (;;) {
        if (tokens.Token() == "typedef" || tokens.Token() == "export") {
            tokens.Next();
        } else if (tokens.Token() == "template") {
            tokens.Next();
            if (tokens.Token() == "<")
                tokens.SkipGroup('<', '>');
        } else if (tokens.Token() == "[" && tokens.After() == '[') {
            tokens.SkipGroup('[', ']');
        } else {
            break;
        }
    }
    const std::string first(tokens.IsWord() ? tokens.Token() : std::string_view());
    bool parameters = false;  // parentheses at the top, as a function's or a call's
    bool value = false;       // an "=" at the top
    bool namesSomething = false;  // the head ends in a name or "]"
    bool namespaceHead = false;
    int count = 0;
    std::string_view previousWord;
    while (!tokens.AtEnd()) {
        const std::string_view token = tokens.Token();
        ++count;
        namesSomething = tokens.IsWord() || token == "]";
        if (token == "(" || token == "[") {
            if (token == "(" && !TakesParenthesesOfItsOwn(previousWord))
                parameters = true;
            tokens.SkipGroup(token.front(), token == "(" ? ')' : ']');
            previousWord = {};
            namesSomething = token == "[";
            continue;
        }
        if (token == "=") {
            // An assignment's "=", not one of "==", "<=", "+=" and the like, nor a name of
            // an operator function.
            const bool alone = std::string_view("=!<>+-*/%&|^~").find(tokens.Before()) ==
                                   std::string_view::npos &&
                               tokens.After() != '=';
            if (alone && previousWord != "operator")
                value = true;
        }
        namespaceHead = namespaceHead || token == "namespace";
        previousWord = tokens.IsWord() ? token : std::string_view();
        tokens.Next();
    }
    if (value || first == "return")
        return true;
    if (parameters)
        return false;
    if (IsOneOf(first, {"class", "struct", "union", "enum"}))
        return true;
    // "T name": a declaration whose value the braces hold.
    return count >= 2 && namesSomething && !namespaceHead &&
           !IsOneOf(first, {"extern", "else", "do", "try", "case", "default"});
}

}  // namespace quillet
