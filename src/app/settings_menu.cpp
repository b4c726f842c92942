// The Settings menu, what the settings file says of saving, and View > Syntax Colours.

#include "view/form1.h"

#include "platform/settings.h"

namespace quillet {

namespace {

const char* const KeepLayoutKey = "Save/keepLayout";
// How saving lays out the blocks when it does not keep the file's layout: the values of
// quillet --format's --indent and --braces.
const char* const IndentKey = "Save/indent";
const char* const BracesKey = "Save/braces";
// Off by default: the text is drawn as it always was until the user asks for colours.
const char* const SyntaxColoursKey = "View/syntaxColours";

}  // namespace

void TForm1::SetUpSettingsMenu()
{
    // No "&": Alt with a letter types that letter.
    Settings1.Caption = "Settings";
    KeepLayout1.Caption = "Keep the layout of unedited code";
    KeepLayout1.OnClick = [this] { KeepLayout1Click(); };
    KeepLayout1.AutoCheck = true;
    Settings1.Add(KeepLayout1);

    document.keepLayout = ReadBoolSetting(KeepLayoutKey, false);
    KeepLayout1.Checked = document.keepLayout;
    Layout layout;
    layout = WithIndent(layout, ReadStringSetting(IndentKey, "4")).value_or(layout);
    layout = WithBraces(layout, ReadStringSetting(BracesKey, "own-line")).value_or(layout);
    document.layout = layout;
}

void TForm1::KeepLayout1Click()
{
    document.keepLayout = KeepLayout1.Checked;
    WriteBoolSetting(KeepLayoutKey, document.keepLayout);
}

void TForm1::SetUpSyntaxColours()
{
    SyntaxColours1.Caption = "Syntax Colours";
    SyntaxColours1.OnClick = [this] { SyntaxColours1Click(); };
    SyntaxColours1.AutoCheck = true;
    syntaxColours = ReadBoolSetting(SyntaxColoursKey, false) ? 1 : 0;
    SyntaxColours1.Checked = syntaxColours == 1;
}

void TForm1::SyntaxColours1Click()
{
    syntaxColours = SyntaxColours1.Checked ? 1 : 0;
    WriteBoolSetting(SyntaxColoursKey, SyntaxColours1.Checked);
    DrawView();
    RefreshCaret();
}

}  // namespace quillet
