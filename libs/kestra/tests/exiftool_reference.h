// The entries exiftool finds in a file, to hold the reader's against: tag,
// type, count and value bytes of IFD0, Exif, GPS, Interoperability and IFD1
// from `exiftool -v3 -a -u`, in its order.
#pragma once

#include "kestra_fixture.h"

#include <array>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>

namespace kestra::testing {

// One entry in a form both sides share: exiftool's output and the reader's raw records are each
// turned into Items before comparison. Numbers are in host order, while bytes stay in the file's
// order.
struct Item {
    uint32_t kind;
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    std::vector<uint8_t> bytes; // exiftool: the bytes it shows (maybe snipped)
};

// Collects the command's standard output until it ends. The exit status is dropped, and a pipe
// that cannot be opened gives the same empty text as a command that prints nothing.
inline std::string run(const std::string& command)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return out;
    std::array<char, 65536> chunk;
    size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), p)) > 0)
        out.append(chunk.data(), n);
    ::pclose(p);
    return out;
}

// Starts a process on each call, so a loop should keep the result. A missing program makes the
// shell return a nonzero status.
inline bool haveExiftool()
{
    return std::system("exiftool -ver >/dev/null 2>&1") == 0;
}

// Maps exiftool's type names to TIFF's type numbers. An unknown name gives 0xFFFF, which is no
// number in the table, so it shows up as a type mismatch.
inline uint16_t typeCode(const std::string& name)
{
    static const std::map<std::string, uint16_t> codes{
        {"int8u", 1}, {"string", 2}, {"int16u", 3}, {"int32u", 4},       {"rational64u", 5}, {"int8s", 6},
        {"undef", 7}, {"int16s", 8}, {"int32s", 9}, {"rational64s", 10}, {"float", 11},      {"double", 12}};
    auto it = codes.find(name);
    return it == codes.end() ? 0xFFFF : it->second;
}

// Entries of the five directories from `exiftool -v3 -a -u`, in its order.
inline std::vector<Item> exiftoolItems(const std::string& path)
{
    // The subdirectories are keyed by the tag that points to them, as in Listed's kind. Entries in
    // a directory not named here are skipped.
    static const std::map<std::string, uint32_t> kinds{
        {"IFD0", 0}, {"ExifIFD", 0x8769}, {"GPS", 0x8825}, {"InteropIFD", 0xA005}, {"IFD1", 1}};
    static const std::regex directory(R"(^\+ \[(\w+) directory)");
    static const std::regex tagLine(R"(^- Tag 0x([0-9a-f]{4}) \((\d+) bytes, (\w+)(?:\[(\d+)\])?)");
    // The capture takes hex pairs and stops at the first thing that is not one: "008e: 43 61 [Ca]"
    // yields 43 and 61.
    static const std::regex hexLine(R"(^[0-9a-f]+: ((?:[0-9a-f]{2} ?)+))");
    std::string text = run("exiftool -v3 -a -u '" + path + "' 2>/dev/null");
    std::istringstream lines(text);
    // A stack of the directories around the current line. "+ [IFD0 directory" at depth 0 pushes
    // depth 1; "+ [ExifIFD directory" at depth 1 pushes depth 2, and the next line back at depth 1
    // pops it, so that tags there count for IFD0 again.
    std::vector<std::pair<std::string, int>> open; // directory name, depth of its entries
    std::vector<Item> items;
    Item* current = nullptr;
    for (std::string line; std::getline(lines, line);) {
        size_t at = 2, depth = 0;
        while (line.compare(at, 2, "| ") == 0) {
            at += 2;
            ++depth;
        }
        std::string rest = line.substr(std::min(at, line.size()));
        size_t lead = rest.find_first_not_of(' ');
        rest = lead == std::string::npos ? "" : rest.substr(lead);
        std::smatch m;
        while (!open.empty() && size_t(open.back().second) > depth)
            open.pop_back();
        if (std::regex_search(rest, m, directory)) {
            open.push_back({m[1], int(depth) + 1});
            current = nullptr;
        } else if (std::regex_search(rest, m, tagLine)) {
            // Cleared before the checks below, so that the hex lines of a skipped tag are not
            // added to the entry before it.
            current = nullptr;
            if (open.empty() || size_t(open.back().second) != depth)
                continue;
            auto kind = kinds.find(open.back().first);
            if (kind == kinds.end())
                continue;
            items.push_back({kind->second,
                             uint16_t(std::stoul(m[1], nullptr, 16)),
                             typeCode(m[3]),
                             uint32_t(m[4].matched ? std::stoul(m[4]) : 0),
                             {}});
            // push_back may move the items, so the pointer is taken anew after each one.
            current = &items.back();
        } else if (current && std::regex_search(rest, m, hexLine)) {
            std::istringstream hex(m[1].str());
            for (std::string byte; hex >> byte;)
                current->bytes.push_back(uint8_t(std::stoul(byte, nullptr, 16)));
        } else if (rest.rfind("[snip", 0) != 0 && !rest.empty() && rest[0] != '|') {
            current = nullptr;
        }
    }
    return items;
}

// Holds the published entries (as `texts` and `raws` list them) against
// exiftool's reading of `path`: the same entries in the same directories, in
// file order, with the same value bytes. Result: the entries compared.
inline size_t expectSameEntriesAsExiftool(const std::string& path, const std::vector<Listed>& texts,
                                          const std::vector<RawListed>& raws)
{
    // texts supplies the directory and raws the rest, joined by position, so lists of unequal
    // length cannot be paired.
    EXPECT_EQ(texts.size(), raws.size());
    if (texts.size() != raws.size())
        return 0;
    std::vector<Item> ours;
    for (size_t i = 0; i < raws.size(); ++i) {
        const KesRawEntry& h = raws[i].header;
        // 0x4D4D has two equal bytes and reads the same in either order, so it can be tested
        // before anything is swapped. For a big-endian file the header fields are swapped: a tag
        // read as 0x0F01 becomes 0x010F.
        const bool be = h.ByteOrder == 0x4D4D;
        auto s16 = [be](uint16_t v) { return be ? uint16_t(v >> 8 | v << 8) : v; };
        ours.push_back({texts[i].kind, s16(h.Tag), s16(h.Type), be ? __builtin_bswap32(h.Count) : h.Count,
                        raws[i].bytes});
    }
    auto theirs = exiftoolItems(path);
    // Same entries in the same directories, in file order.
    for (uint32_t kind : {0u, 0x8769u, 0x8825u, 0xA005u, 1u}) {
        // Filtering keeps each side's order, and pairs are then made by position. One missing
        // entry therefore makes the entries after it in that directory mismatch too.
        std::vector<const Item*> a, b;
        for (const auto& x : ours)
            if (x.kind == kind)
                a.push_back(&x);
        for (const auto& x : theirs)
            if (x.kind == kind)
                b.push_back(&x);
        EXPECT_EQ(a.size(), b.size()) << "section 0x" << std::hex << kind;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
            SCOPED_TRACE(::testing::Message() << "section 0x" << std::hex << kind << " tag 0x" << b[i]->tag);
            EXPECT_EQ(a[i]->tag, b[i]->tag);
            EXPECT_EQ(a[i]->type, b[i]->type);
            EXPECT_EQ(a[i]->count, b[i]->count);
            // For the other types, 6, 8, 11 and 12 among them, the comparison ends with tag, type
            // and count.
            const bool readable = a[i]->type <= 5 || a[i]->type == 7 || a[i]->type == 9 || a[i]->type == 10;
            if (!readable || b[i]->bytes.empty())
                continue;
            // Compares no more than exiftool shows and no more than the value holds: three int16u
            // values give at most 6 bytes, two rationals 16. The count is widened first so that
            // the product cannot wrap in 32 bits.
            size_t n = std::min(b[i]->bytes.size(),
                                size_t(a[i]->count) * (a[i]->type == 3                      ? 2
                                                       : a[i]->type == 4 || a[i]->type == 9 ? 4
                                                       : a[i]->type >= 5 && a[i]->type != 7 ? 8
                                                                                            : 1));
            EXPECT_LE(n, a[i]->bytes.size());
            // The EXPECT above does not stop the function, so this keeps std::equal from reading
            // past our bytes.
            if (n > a[i]->bytes.size())
                continue;
            EXPECT_TRUE(std::equal(b[i]->bytes.begin(), b[i]->bytes.begin() + n, a[i]->bytes.begin()))
                << "value bytes differ";
        }
    }
    // Counts our entries even if some mismatched; callers hold it against a minimum so that two
    // empty lists do not pass.
    return ours.size();
}

} // namespace kestra::testing
