#pragma once

// Large C source files for the benchmarks of loading, saving and comparing.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

namespace quillet::bench {

// Text that looks like a real C source file: a licence comment, includes, structures,
// documented functions with nested ifs, loops and switches, in a mix of brace styles.
class SourceMaker {
public:
    // With `utf8`, statements end in a comment of characters of two, three and four bytes,
    // comments hold some and every other line ends in a line comment of them: every line but
    // the blank ones and a directive continued by a backslash holds characters beyond ASCII.
    explicit SourceMaker(int lines, bool utf8 = false) : wanted(lines), utf8(utf8) {}

    std::string Make()
    {
        Line("/*");
        for (int i = 0; i < 12; ++i)
            Line(" * This file is part of a benchmark. Line " + std::to_string(i) + ".");
        Line(" */");
        Line("");
        for (const char* header : {"stdio.h", "stdlib.h", "string.h", "errno.h"})
            Line(std::string("#include <") + header + ">");
        Line("");
        Line("#define CHECK(x) \\");
        Line("    do { if (!(x)) abort(); } while (0)");
        Line("");
        int unit = 0;
        while (count < wanted) {
            if (unit % 5 == 0)
                Structure(unit);
            else
                Function(unit);
            ++unit;
            Line("");
        }
        return text;
    }

private:
    void Line(std::string line)
    {
        if (utf8 && !line.empty()) {
            if (line.ends_with(";"))
                line.insert(line.size() - 1,
                            " /* \xC2\xB5s \xC3\x97 \xE4\xB8\xAD\xF0\x9D\x84\x9E */");
            else if (line.ends_with("*/"))
                line.insert(line.size() - 2, "\xE2\x80\x94 \xD1\x88\xD0\xB0\xD0\xB3 ");
            else if (line.starts_with(" *") || line.find("//") != std::string::npos)
                line += " \xE2\x89\xA4 \xCE\xA3 \xE6\x96\x87";
            else if (!line.ends_with("\\"))
                line += " // \xE2\x86\x92 \xC2\xB5s";
        }
        text += line;
        text += '\n';
        ++count;
    }

    int Pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); }

    std::string Indent(int depth) { return std::string(static_cast<size_t>(4 * depth), ' '); }

    void Structure(int unit)
    {
        Line("/* A record of kind " + std::to_string(unit) + ". */");
        Line("struct record_" + std::to_string(unit) + " {");
        for (int i = 0, fields = 3 + Pick(6); i < fields; ++i)
            Line("    int field_" + std::to_string(i) + ";  /* what it holds */");
        Line("    const char *name;");
        Line("};");
    }

    void Function(int unit)
    {
        Line("/**");
        Line(" * Does step " + std::to_string(unit) + " of the work.");
        Line(" */");
        Line("static int step_" + std::to_string(unit) + "(struct record_0 *r, int count,");
        Line("                  const char *label)");
        Line("{");
        Line("    int total = 0;");
        Block(1, 2 + Pick(4));
        Line("    return total;");
        Line("}");
    }

    void Block(int depth, int statements)
    {
        const std::string in = Indent(depth);
        for (int i = 0; i < statements; ++i) {
            switch (depth < 4 ? Pick(6) : 0) {
            case 0:
                Line(in + "total += r->field_" + std::to_string(Pick(3)) + " * count;");
                Line(in + "printf(\"%s: %d\\n\", label, total);");
                break;
            case 1:
                Line(in + "if (total > " + std::to_string(Pick(100)) + ") {");
                Block(depth + 1, 1 + Pick(3));
                Line(in + "} else {");
                Block(depth + 1, 1 + Pick(2));
                Line(in + "}");
                break;
            case 2:
                Line(in + "for (int i = 0; i < count; i++)");
                Line(in + "{");
                Block(depth + 1, 1 + Pick(3));
                Line(in + "}");
                break;
            case 3:
                Line(in + "switch (r->field_0) {");
                Line(in + "case 0:");
                Line(in + "    total--;");
                Line(in + "    break;");
                Line(in + "default:");
                Line(in + "    total++;");
                Line(in + "}");
                break;
            case 4:
                Line(in + "// Keep the count in range.");
                Line(in + "CHECK(count >= 0 &&");
                Line(in + "      count < 1000);");
                break;
            default:
                Line(in + "while (count-- > 0) {");
                Block(depth + 1, 1 + Pick(2));
                Line(in + "}");
                break;
            }
        }
    }

    int wanted;
    bool utf8;
    int count = 0;
    std::string text;
    std::mt19937 random{42};
};

// One source file per size and kind, made once and removed at the end. A negative size asks
// for the UTF-8 file of that many lines.
inline const std::string& SourceFile(int lines)
{
    static std::map<int, std::string> files;
    auto found = files.find(lines);
    if (found != files.end())
        return found->second;
    std::string fileName = (std::filesystem::temp_directory_path() /
                            ("quillet-bench-" + std::to_string(lines) + ".c"))
                               .string();
    std::ofstream(fileName, std::ios::binary) << SourceMaker(std::abs(lines), lines < 0).Make();
    static struct Remover {
        ~Remover()
        {
            for (const auto& [size, name] : files) {
                std::remove(name.c_str());
                std::remove((name + ".saved").c_str());
            }
        }
    } remover;
    return files.emplace(lines, fileName).first->second;
}

}  // namespace quillet::bench
