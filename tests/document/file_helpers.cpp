/*
 * Gives a test its own directory and moves whole files through it byte for byte. Format ties the
 * helpers together: it writes the bytes to a temporary file, loads that into a Quillet, checks the
 * tree and returns the document's text. Failing reads and writes throw, while a failed load or a
 * broken tree only fails the test.
 */
#include "file_helpers.h"

#include "document/quillet.h"
#include "model/scanner.h"
#include "model/tree_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quillet::testing {

TempDir::TempDir()
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quillet-test-XXXXXX").string();
    // mkdtemp replaces the six X in place, so `pattern` then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary directory");
    path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // Entries cannot be removed from a directory without write permission. The error_code
    // overloads report failures without throwing from the destructor.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

void WriteBytes(const std::string& fileName, const std::string& bytes)
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + fileName);
}

std::string ReadBytes(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + fileName);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Format(const std::string& bytes)
{
    TempDir directory;
    std::string fileName = directory.File("source.c");
    WriteBytes(fileName, bytes);
    Quillet document;
    bool failed = document.LoadFromFile(fileName);
    EXPECT_FALSE(failed);
    EXPECT_EQ(CheckTree(document.root), "") << bytes;
    return document.SourceText();
}

}  // namespace quillet::testing
