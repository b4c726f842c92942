#pragma once

#include "model/scanner.h"
#include "model/source_line.h"

namespace quillet {

// What a reader of one statement keeps from one character of code to the next, and the rules
// those characters follow. The analysis of a loaded file, the re-analysis while typing and the
// walk over conditional compilation read statements alike through it: a ";" inside the header
// of a "for" or inside an initializer ends nothing, and the braces of an initializer (after
// "=") and of an enumeration open and close no body.
class StatementReading {
public:
    enum class Step {
        On,          // the statement goes on
        Ends,        // a ";" ends it
        OpensBody,   // a "{" opens a body
        ClosesBody,  // a "}" is not the statement's own: it closes the enclosing body
        InertBrace,  // a brace kept as text, where a block's brace would open or close a body
    };

    // `context` tells the bytes that stand for braces kept as text.
    StatementReading(int lineClass, const ScanContext& context)
        : lineClass(lineClass),
          inertOpenBrace(context.inertOpenBrace),
          inertCloseBrace(context.inertCloseBrace)
    {
    }

    // The class of the statement's line; a continuation line may change it (NextLine).
    int lineClass;

    // A further line of the statement begins, of class `nextClass`. It gives the statement
    // its class, so that "else" or "if (a)" followed by a "for" header reads that header,
    // unless the statement is a "for" or an enumeration already. Inside parentheses a line
    // makes no enumeration: it continues a list of parameters or arguments ("int f(int a,",
    // then "enum mode m)").
    void NextLine(int nextClass)
    {
        if (lineClass == LineClass::For || lineClass == LineClass::Enum ||
            (nesting > 0 && nextClass == LineClass::Enum))
            return;
        lineClass = nextClass;
        // What came before is no part of the enumeration's head.
        parameters = false;
    }

    // A literal, or a "/" that begins no comment, is what came last.
    void Significant(char c) { lastSignificant = c; }
    // Reads a character of code other than a blank, a literal or a comment.
    Step Read(char x);
    // Inside the braces of an initializer or an enumeration.
    bool InBraces() const { return initializerDepth > 0 || enumDepth > 0; }
    int OpenBraces() const { return initializerDepth + enumDepth; }

private:
    int inertOpenBrace;
    int inertCloseBrace;
    char lastSignificant = ';';
    // Depth of the braces of an initializer that began at "= {"; 0 outside one.
    int initializerDepth = 0;
    // Depth of an enumeration's braces.
    int enumDepth = 0;
    int semicolons = 0;
    int parentheses = 0;
    // Depth of parentheses outside any braces of the statement, whatever its class.
    int nesting = 0;
    // An enumeration's head has no parentheses: a "(" before its "{" makes the statement a
    // function that returns an enumeration ("enum mode", then "get_mode(void)", then "{").
    bool parameters = false;
};

inline StatementReading::Step StatementReading::Read(char x)
{
    switch (x) {
    case '(':
        lastSignificant = '(';
        if (!InBraces()) {
            ++nesting;
            parameters = true;
        }
        if (lineClass == LineClass::For)
            ++parentheses;
        return Step::On;
    case ')':
        lastSignificant = ')';
        if (!InBraces() && nesting > 0)
            --nesting;
        if (lineClass == LineClass::For) {
            --parentheses;
            if (parentheses >= 0)
                semicolons = 2;
        }
        return Step::On;
    case ';':
        lastSignificant = ';';
        // The initializer ends at its matching brace: a ";" inside it belongs to a lambda
        // body or a statement expression.
        if (initializerDepth > 0)
            return Step::On;
        if (lineClass == LineClass::For) {
            ++semicolons;
            if (semicolons < 3 && parentheses >= 1)
                return Step::On;
        }
        return Step::Ends;
    case '=':
        lastSignificant = '=';
        return Step::On;
    case '{':
        if (initializerDepth > 0)
            ++initializerDepth;
        else if (lineClass == LineClass::Enum && (enumDepth > 0 || !parameters))
            ++enumDepth;
        else if (lastSignificant == '=')
            initializerDepth = 1;
        else
            return Step::OpensBody;
        return Step::On;
    case '}':
        // An enumeration's braces are matched like an initializer's: a "}" beyond them is
        // the enclosing block's, which a missing ";" must not swallow.
        if (initializerDepth > 0)
            --initializerDepth;
        else if (lineClass == LineClass::Enum && enumDepth > 0)
            --enumDepth;
        else
            return Step::ClosesBody;
        return Step::On;
    default: {
        const int mark = static_cast<unsigned char>(x);
        if (initializerDepth == 0 &&
            ((mark == inertOpenBrace && !(lineClass == LineClass::Enum && !parameters) &&
              lastSignificant != '=') ||
             (mark == inertCloseBrace && !(lineClass == LineClass::Enum && enumDepth > 0))))
            return Step::InertBrace;
        lastSignificant = ';';
        return Step::On;
    }
    }
}

}  // namespace quillet
