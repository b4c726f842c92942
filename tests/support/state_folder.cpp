#include "support/state_folder.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace quillet::testing {

namespace {

std::string& Folder()
{
    static std::string folder;
    return folder;
}

void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
}

}  // namespace

std::string UsePrivateStateFolder()
{
    if (!Folder().empty())
        return Folder();
    std::string name = (std::filesystem::temp_directory_path() / "quillet-state-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr)
        std::abort();  // a test run that might write the real state folder must not go on
    Folder() = name;
    setenv("XDG_STATE_HOME", name.c_str(), 1);
    // The settings (the recent files) as well.
    setenv("XDG_CONFIG_HOME", (name + "/config").c_str(), 1);
    std::atexit(RemoveFolder);
    return name;
}

}  // namespace quillet::testing
