#pragma once

#include <string>

namespace quillet::testing {

// A fresh directory for one test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

void WriteBytes(const std::string& fileName, const std::string& bytes);
std::string ReadBytes(const std::string& fileName);

// Loads `bytes` as the Open command does a file and returns what saving would write. Fails
// the current test when the loaded tree breaks an invariant.
std::string Format(const std::string& bytes);

}  // namespace quillet::testing
