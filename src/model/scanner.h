#pragma once

#include "model/line_list.h"

namespace quillet {

// What ScanStatement stopped at. The analysis groups the codes by value, so they are fixed.
constexpr int ScanBlank = 1;
constexpr int ScanDirective = 3;
constexpr int ScanDirectiveOpen = 5;
constexpr int ScanLabel = 6;
constexpr int ScanLineComment = 8;
constexpr int ScanComment = 10;
constexpr int ScanSemicolon = 13;
constexpr int ScanOpenBrace = 15;
constexpr int ScanCloseBrace = 16;
constexpr int ScanOpenLiteral = 17;
constexpr int ScanOpenComment = 18;
constexpr int ScanRunsOut = 19;
constexpr int ScanLiteralRunsOut = 22;
// A brace that conditional compilation leaves as text (see conditionals.h): it ends the
// statement as a block's brace would, and opens or closes nothing.
constexpr int ScanInertBrace = 23;

// What a scan is told by the reading it serves.
struct ScanContext {
    // True only while a file is read and analysed: then the scanner removes each statement's
    // indentation, and the braces that stay text are marked in the lines (below) rather than
    // looked for in the conditionals around them (BraceStaysText). False while editing.
    bool loadingMode = false;
    // While a file is loaded, the bytes that stand in its lines for the braces that stay text
    // (unsigned values); -1 when there are none.
    int inertOpenBrace = -1;
    int inertCloseBrace = -1;
};

// Where a scan stopped, and what it found on its way.
struct ScanResult {
    int code = ScanBlank;              // what it stopped at: one of the codes above
    StringOfNode* scanLine = nullptr;  // the line where it stopped
    int scanCol = 0;                   // the 1-based column there; 0: before the first character
    // The 1-based position of scanLine in the scanned list, so that the analysis knows how
    // many lines lie before and after it without counting them.
    int scanLineIndex = 1;
    // Braces of an initializer (from "= {") or an enumeration still open where it stopped.
    int scanOpenBraces = 0;
    // Closing braces that it blanked out because they closed nothing.
    long blankedCloseBraces = 0;
};

// Finds where the first statement of `lines` ends (ReadStatement), normalising the lines it
// reads: tabs expanded, trailing blanks removed, and while loading the statement's
// indentation. Does not use or change `lines.current`. With `strayCloseBraces` a closing brace
// outside an initializer or enumeration closes nothing: it is blanked out and counted. While
// no file is loaded, a block's brace in a branch of conditional compilation that may stay
// text (BraceStaysText) ends the statement as ScanInertBrace.
ScanResult ScanStatement(StringsOfNode& lines, const ScanContext& context,
                         bool strayCloseBraces = false);

}  // namespace quillet
