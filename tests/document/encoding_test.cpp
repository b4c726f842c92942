// Which encoding a file is read in, and that saving never changes a byte of a line that was
// not edited: UTF-8 with and without its byte-order mark, ASCII, Windows-1251 and a file that
// is almost UTF-8.

#include "document/quillet.h"
#include "file_helpers.h"
#include "model/encoding.h"
#include "model/scanner.h"

#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

using testing::Format;

struct EncodingCase {
    const char* name;
    std::string bytes;
    Encoding encoding;
    bool byteOrderMark;
    std::string firstLine;  // the first line's text as read
};

Quillet& Loaded(Quillet& document, const std::string& bytes)
{
    document.LoadFromBytes(bytes);
    return document;
}

TEST(DocumentEncoding, IsUtf8WhenTheBytesAreValidUtf8AndWindows1251Otherwise)
{
    const EncodingCase cases[] = {
        {"empty", "", Encoding::Utf8, false, ""},
        {"ascii", "int x;\n", Encoding::Utf8, false, "int x;"},
        {"utf-8", "// \xC2\xA9 J\xC3\xBCrgen\n", Encoding::Utf8, false,
         "// \xC2\xA9 J\xC3\xBCrgen"},
        {"utf-8 with its byte-order mark", "\xEF\xBB\xBF#include <a.h>\n", Encoding::Utf8,
         true, "#include <a.h>"},
        {"only the byte-order mark", "\xEF\xBB\xBF", Encoding::Utf8, true, ""},
        {"windows-1251", "// \xCF\xF0\xE8\xE2\xE5\xF2\n", Encoding::Windows1251, false,
         "// \xCF\xF0\xE8\xE2\xE5\xF2"},
        {"almost utf-8: one invalid byte at the end", "// \xC2\xA9\nx;\n\xFF",
         Encoding::Windows1251, false, "// \xC2\xA9"},
        {"a byte-order mark before text that is no utf-8", "\xEF\xBB\xBFx = '\xE0';\n",
         Encoding::Windows1251, false, "\xEF\xBB\xBFx = '\xE0';"},
    };
    for (const EncodingCase& test : cases) {
        SCOPED_TRACE(test.name);
        Quillet document;
        Loaded(document, test.bytes);
        EXPECT_EQ(document.encoding, test.encoding);
        EXPECT_EQ(textEncoding, test.encoding);
        EXPECT_EQ(document.byteOrderMark, test.byteOrderMark);
        EXPECT_EQ(document.root.firstSub->strings.first->text, test.firstLine);
    }
    Quillet fresh;
    EXPECT_EQ(fresh.encoding, Encoding::Utf8);
    EXPECT_FALSE(fresh.byteOrderMark);
}

TEST(DocumentEncoding, SavingWritesTheBytesItReadInEitherEncoding)
{
    // Files already in the canonical layout: saved, they come back byte for byte.
    const std::string files[] = {
        "// \xC2\xA9 2024 J\xC3\xBCrgen M\xC3\xBCller \xE2\x80\x94 5 \xC2\xB5s, 20 \xC2\xB0""C\n"
        "int main()\n{\n    const char* s = \"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\";\n"
        "    /* \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80 e\xCC\x81 */\n    return 0;\n}\n",
        "\xEF\xBB\xBF#include <stdio.h>\nint f()\n{\n    return '\xE2\x82\xAC';\n}\n",
        "\xEF\xBB\xBF// CR LF too\r\nx = \"\xCE\xB1\";\r\n",
        "// \xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0\nchar c = '\xFF';\n",
        "// \xC2\xA9\nx;\n\xFF",
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        EXPECT_EQ(Format(file), file.back() == '\xFF' ? file + "\n" : file);
    }
}

TEST(DocumentEncoding, MultiByteCharactersNeverEndOrOpenAStatement)
{
    // Every byte of a multi-byte character is 0x80 or above, never a C punctuator: the tree
    // of this file is the tree of the same file with every such character replaced by
    // ASCII letters.
    const std::string utf8 =
        "s = \"\xE2\x80\x9C{\xE2\x80\x9D;\"; // \xE4\xB8\xAD;{\n"
        "if (a) { t = '\xC2\xB5'; }\n"
        "x = \xCE\xB1 + \xCE\xB2;\n";
    const std::string ascii =
        "s = \"xxx{xxx;\"; // xxx;{\n"
        "if (a) { t = 'xx'; }\n"
        "x = xx + xx;\n";
    Quillet withUtf8;
    Quillet withAscii;
    Loaded(withUtf8, utf8);
    Loaded(withAscii, ascii);
    const std::string shape = testing::DumpTree(withUtf8.root);
    const std::string expected = testing::DumpTree(withAscii.root);
    // Compare the shapes: kinds, states, levels and the number of lines of each block.
    auto strip = [](const std::string& dump) {
        std::string out;
        bool quoted = false;
        for (size_t i = 0; i < dump.size(); ++i) {
            if (quoted && dump[i] == '\\')
                ++i;
            else if (dump[i] == '"')
                quoted = !quoted;
            else if (!quoted)
                out += dump[i];
        }
        return out;
    };
    EXPECT_EQ(strip(shape), strip(expected));
    EXPECT_EQ(Format(utf8),
              "s = \"\xE2\x80\x9C{\xE2\x80\x9D;\";\n// \xE4\xB8\xAD;{\n"
              "if (a)\n{\n    t = '\xC2\xB5';\n}\nx = \xCE\xB1 + \xCE\xB2;\n");
}

}  // namespace
}  // namespace quillet
