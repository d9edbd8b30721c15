// Build step: turns a language's text source into the C++ tables of its text
// library. Usage: kes3_generate SOURCE OUTPUT.cpp
#include "text_source.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using namespace pelora::kes3;

// Octal escapes for everything outside printable ASCII: unlike \x they take
// at most three digits, so a following digit can never join the escape.
std::string cLiteral(const std::string& text)
{
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F && c != '?') {
            out += static_cast<char>(c);
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            out += escape;
        }
    }
    return out + "\"";
}

std::string generate(const TextSource& source, const std::string& sourceName)
{
    std::ostringstream out;
    out << "// Generated from " << sourceName << " by kes3_generate. Edit the source, not this file.\n"
        << "#include \"text_table.h\"\n\n"
        << "namespace pelora::kes3 {\nnamespace {\n\n"
        << "constexpr StringEntry kStrings[] = {\n";
    for (const auto& entry : source.strings) {
        char id[16];
        std::snprintf(id, sizeof id, "0x%04X", entry.id);
        out << "    {" << id << ", " << cLiteral(entry.text) << "},\n";
    }
    out << "};\n\n";
    for (const auto& form : source.templates) {
        out << "constexpr unsigned char kTemplate" << form.id << "[] = {";
        for (size_t i = 0; i < form.bytes.size(); ++i) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02x,", static_cast<unsigned char>(form.bytes[i]));
            out << (i % 16 == 0 ? "\n    " : " ") << byte;
        }
        out << "\n};\n\n";
    }
    out << "constexpr ResourceEntry kResources[] = {\n";
    for (const auto& form : source.templates)
        out << "    {" << cLiteral(form.type) << ", " << form.id << ", kTemplate" << form.id
            << ", sizeof kTemplate" << form.id << "},\n";
    if (source.templates.empty())
        out << "    {\"\", 0, nullptr, 0},\n";
    out << "};\n\n}  // namespace\n\n"
        << "std::span<const StringEntry> stringTable() { return kStrings; }\n"
        << "std::span<const ResourceEntry> resourceTable()\n{\n"
        << "    return std::span<const ResourceEntry>(kResources).first(" << source.templates.size()
        << ");\n}\n\n"
        << "}  // namespace pelora::kes3\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: kes3_generate SOURCE OUTPUT.cpp\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const auto parsed = parseTextSource(text.str());
    if (const auto* error = std::get_if<SourceError>(&parsed)) {
        // The compiler's "file:line: message" form, so editors jump to it.
        std::cerr << argv[1] << ":" << error->line << ": error: " << error->message << "\n";
        return 1;
    }
    // Name the source by its language folder and file only, so the output
    // does not depend on where the tree is checked out.
    const std::filesystem::path sourcePath(argv[1]);
    const std::string sourceName =
        (sourcePath.parent_path().filename() / sourcePath.filename()).generic_string();
    const std::string generated = generate(std::get<TextSource>(parsed), sourceName);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << generated;
    if (!out) {
        std::cerr << argv[2] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
