#pragma once

#include <string>
#include <vector>

namespace quillet {

// The user's settings: $XDG_CONFIG_HOME/quillet/quillet.conf (by default
// ~/.config/quillet/quillet.conf), an INI file that Qt's settings read and write. Keys are
// "Section/key". A file that cannot be read, or a value of the wrong form, gives the
// default; a file that cannot be written keeps the value for this run only. Neither is
// reported: settings are a comfort, never a reason to stop work.

// The settings file's full path; empty when there is no home to put it in.
std::string SettingsPath();

bool ReadBoolSetting(const std::string& key, bool fallback);
void WriteBoolSetting(const std::string& key, bool value);

std::string ReadStringSetting(const std::string& key, const std::string& fallback);
void WriteStringSetting(const std::string& key, const std::string& value);

std::vector<std::string> ReadStringListSetting(const std::string& key);
void WriteStringListSetting(const std::string& key, const std::vector<std::string>& value);

}  // namespace quillet
