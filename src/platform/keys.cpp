/*
 * Translates key codes between Qt and the program, using one table in both directions. Letters,
 * digits and function keys are computed; the rest are looked up. Key presses go from Qt to virtual
 * keys, where several Qt keys may share a code. Shortcuts go the other way and take the first
 * entry with the code, so the order of the table matters.
 */
#include "platform/form_window.h"
#include "platform/keys.h"

#include <Qt>

#include <utility>

namespace quillet {

namespace {

// Keys whose code is not their character. Punctuation follows the US layout, where the
// platform we follow gives each key one code whatever Shift does.
constexpr std::pair<int, std::uint16_t> namedKeys[] = {
    {Qt::Key_Backspace, VK_BACK},  {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},        {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},     {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},     {Qt::Key_PageUp, VK_PRIOR},    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},         {Qt::Key_Home, VK_HOME},       {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},           {Qt::Key_Right, VK_RIGHT},     {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, 44},           {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Meta, 91},            {Qt::Key_Menu, 93},            {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Exclam, '1'},         {Qt::Key_At, '2'},             {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},         {Qt::Key_Percent, '5'},        {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},      {Qt::Key_Asterisk, '8'},       {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
    {Qt::Key_Semicolon, 186},      {Qt::Key_Colon, 186},          {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},           {Qt::Key_Comma, 188},          {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},          {Qt::Key_Underscore, 189},     {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},        {Qt::Key_Slash, 191},          {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192},      {Qt::Key_AsciiTilde, 192},     {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219},      {Qt::Key_Backslash, 220},      {Qt::Key_Bar, 220},
    {Qt::Key_BracketRight, 221},   {Qt::Key_BraceRight, 221},     {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222},
};

}  // namespace

std::uint16_t VirtualKeyFromPlatformKey(int platformKey)
{
    // Qt's codes for digits and letters are their ASCII codes, with letters in upper case, so they
    // pass through unchanged.
    if ((platformKey >= Qt::Key_0 && platformKey <= Qt::Key_9) ||
        (platformKey >= Qt::Key_A && platformKey <= Qt::Key_Z))
        return static_cast<std::uint16_t>(platformKey);
    // Both ranges run without gaps, so the distance from F1 carries over: F5 becomes VK_F1 + 4.
    if (platformKey >= Qt::Key_F1 && platformKey <= Qt::Key_F24)
        return static_cast<std::uint16_t>(VK_F1 + (platformKey - Qt::Key_F1));
    for (const auto& [qtKey, code] : namedKeys) {
        if (qtKey == platformKey)
            return code;
    }
    return VK_UNKNOWN;
}

namespace {

// The key and its modifiers as one Qt key code; 0 for none.
int QtKeyFrom(TShortCut shortCut)
{
    if (shortCut == 0)
        return 0;
    // The low byte is the key; the modifier flags are tested separately below.
    const std::uint16_t code = shortCut & 0xFF;
    int key = 0;
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) {
        key = code;
    } else if (code >= VK_F1 && code < VK_F1 + 24) {
        key = Qt::Key_F1 + (code - VK_F1);
    } else {
        // Stops at the first match: VK_TAB gives Key_Tab rather than Key_Backtab, and 187 gives
        // Key_Equal rather than Key_Plus. The entries for shifted digits are not reached from
        // here, since digits were handled above.
        for (const auto& [qtKey, virtualKey] : namedKeys) {
            if (virtualKey == code) {
                key = qtKey;
                break;
            }
        }
    }
    // A code without a Qt key gives no shortcut at all, rather than one made of modifiers alone.
    if (key == 0)
        return 0;
    int modifiers = 0;
    if (shortCut & scShift)
        modifiers |= Qt::SHIFT;
    if (shortCut & scCtrl)
        modifiers |= Qt::CTRL;
    if (shortCut & scAlt)
        modifiers |= Qt::ALT;
    return key | modifiers;
}

}  // namespace

QKeySequence QKeySequenceFrom(TShortCut shortCut, TShortCut second)
{
    const int first = QtKeyFrom(shortCut);
    if (first == 0)
        return {};
    // A second shortcut that is 0 or has no Qt key leaves a sequence of the first alone.
    const int then = QtKeyFrom(second);
    return then == 0 ? QKeySequence(first) : QKeySequence(first, then);
}

}  // namespace quillet
