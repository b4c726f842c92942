// File > Open Recent: the menu of the files last opened or saved.

#include "view/form1.h"

#include "app/recent_files.h"

#include <filesystem>
#include <system_error>

namespace quillet {

namespace {

// "&" in a caption marks the letter for Alt: a file name shows its own "&" doubled.
std::string MenuText(const std::string& text)
{
    std::string result;
    for (char c : text) {
        result += c;
        if (c == '&')
            result += '&';
    }
    return result;
}

}  // namespace

void TForm1::NoteRecentFile(const std::string& path)
{
    WriteRecentFiles(WithRecentFile(ReadRecentFiles(), RecentFilePath(path)));
}

void TForm1::FillRecentMenu()
{
    OpenRecent1.Clear();
    const std::vector<std::string> list = ReadRecentFiles();
    if (list.empty()) {
        NoRecentFiles1.Caption = "(none)";
        NoRecentFiles1.Enabled = false;
        OpenRecent1.Add(NoRecentFiles1);
        return;
    }
    for (std::size_t i = 0; i < list.size() && i < RecentFiles1.size(); ++i) {
        TMenuItem& item = RecentFiles1[i];
        const std::string number = i < 9 ? "&" + std::to_string(i + 1) : "1&0";
        item.Caption = number + "  " + MenuText(list[i]);
        item.OnClick = [this, path = list[i]] { OpenRecentFile(path); };
        OpenRecent1.Add(item);
    }
}

void TForm1::OpenRecentFile(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        WriteRecentFiles(WithoutRecentFile(ReadRecentFiles(), path));
        ShowStatusMessage("No longer there, removed from Open Recent: " + path);
        return;
    }
    if (AskSaveChanges())
        return;
    OpenFile(path);
}

}  // namespace quillet
