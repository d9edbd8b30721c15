// Builds small TIFF structures and Exif JPEG files for the tests, in either
// byte order: directories of fields, sub-directories hung from pointer tags,
// out-of-line values placed after each directory.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kestra::testing {

// Builds TIFF and Exif JPEG files in memory so that tests can state every byte. A TiffBuilder
// makes fields in its byte order, a Directory gathers them, and add gives each directory an index
// that pointer fields and next links refer to. A call to tiff then lays the directories out one
// after another and fills in the offsets at the end. The result can be wrapped by exifJpeg and
// stored by writeFile. Nothing is validated, so damaged structures can be built on purpose.
struct Field {
    Field(uint16_t tag_, uint16_t type_, uint32_t count_, std::vector<uint8_t> value_ = {})
        : tag(tag_), type(type_), count(count_), value(std::move(value_))
    {
    }
    uint16_t tag = 0;
    // TIFF type number: 1 BYTE, 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL, 7 UNDEFINED.
    uint16_t type = 0;
    // Counts values, not bytes: one RATIONAL has count 1 and 8 bytes.
    uint32_t count = 0;
    std::vector<uint8_t> value;       // file byte order; at most 4 bytes are inline
    int subDirectory = -1;            // index of the directory this pointer leads to
    bool valueIsOffsetToBlob = false; // value field is the offset of `blob`
    std::vector<uint8_t> blob;        // bytes placed out of line (thumbnails, strips)
};

// Fields are written in the order given, without sorting by tag. A next of -1 leaves the offset 0,
// which ends the chain.
struct Directory {
    std::vector<Field> fields;
    int next = -1; // index of the directory the next-IFD offset names
};

// The byte order is fixed at construction and applied as fields are made, so fields should come
// from the builder that will write them.
class TiffBuilder {
public:
    explicit TiffBuilder(bool bigEndian) : be_(bigEndian) {}

    // Returns the index of the directory. An index may be used in a pointer or next link before
    // its directory is added, as long as it exists when tiff runs.
    int add(Directory d)
    {
        dirs_.push_back(std::move(d));
        return int(dirs_.size()) - 1;
    }

    void put16(std::vector<uint8_t>& v, uint16_t x) const
    {
        if (be_) {
            v.push_back(uint8_t(x >> 8));
            v.push_back(uint8_t(x));
        } else {
            v.push_back(uint8_t(x));
            v.push_back(uint8_t(x >> 8));
        }
    }
    // The halves follow the same order as the bytes in put16: 0x12345678 becomes 12 34 56 78 in
    // big-endian and 78 56 34 12 in little-endian.
    void put32(std::vector<uint8_t>& v, uint32_t x) const
    {
        if (be_) {
            put16(v, uint16_t(x >> 16));
            put16(v, uint16_t(x));
        } else {
            put16(v, uint16_t(x));
            put16(v, uint16_t(x >> 16));
        }
    }

    // The count includes the NUL, as TIFF requires. "R98" makes 4 bytes and stays inline, while
    // "Canon" makes 6 and goes out of line.
    Field ascii(uint16_t tag, const std::string& s) const
    {
        Field f{tag, 2, uint32_t(s.size() + 1), {}};
        f.value.assign(s.begin(), s.end());
        f.value.push_back(0);
        return f;
    }
    // The bytes are taken as they are, without swapping, and their number is the count, so this
    // suits one-byte types such as 1 and 7.
    Field bytes(uint16_t tag, uint16_t type, std::vector<uint8_t> b) const
    {
        // Braces evaluate their arguments from left to right, so the size is read before b is
        // moved from; with parentheses the order would be unspecified.
        Field f{tag, type, uint32_t(b.size()), std::move(b)};
        return f;
    }
    Field shorts(uint16_t tag, std::vector<uint16_t> v) const
    {
        Field f{tag, 3, uint32_t(v.size()), {}};
        for (auto x : v)
            put16(f.value, x);
        return f;
    }
    Field longs(uint16_t tag, std::vector<uint32_t> v, uint16_t type = 4) const
    {
        Field f{tag, type, uint32_t(v.size()), {}};
        for (auto x : v)
            put32(f.value, x);
        return f;
    }
    // 64-bit pairs take both signed and unsigned 32-bit values. The cast keeps the low 32 bits, so
    // -1 is stored as FFFFFFFF for a signed type.
    Field rationals(uint16_t tag, std::vector<std::pair<int64_t, int64_t>> v, uint16_t type = 5) const
    {
        Field f{tag, type, uint32_t(v.size()), {}};
        for (auto [n, d] : v) {
            put32(f.value, uint32_t(n));
            put32(f.value, uint32_t(d));
        }
        return f;
    }
    Field pointer(uint16_t tag, int directory) const
    {
        // The four zeros only hold the place; tiff writes the offset of the directory.
        Field f{tag, 4, 1, {0, 0, 0, 0}};
        f.subDirectory = directory;
        return f;
    }
    // A LONG offset field whose value is the position of `blob`, laid out
    // after the directory.
    Field blobOffset(uint16_t tag, std::vector<uint8_t> blob) const
    {
        // The count is 1 for the offset itself. The length of the blob isn't recorded here and
        // needs a field of its own, which may state a false one.
        Field f{tag, 4, 1, {0, 0, 0, 0}};
        f.valueIsOffsetToBlob = true;
        f.blob = std::move(blob);
        return f;
    }

    // The TIFF structure with directory 0 as IFD0.
    std::vector<uint8_t> tiff(uint16_t magic = 42) const
    {
        std::vector<uint8_t> out;
        out.push_back(be_ ? 'M' : 'I');
        out.push_back(be_ ? 'M' : 'I');
        put16(out, magic);
        // IFD0 follows directly after the 8-byte header.
        put32(out, 8);
        std::map<int, uint32_t> at;
        // Positions are kept as indexes and not as pointers, because out may reallocate while it
        // grows.
        std::vector<std::pair<size_t, int>> pointerPatches, nextPatches;
        for (size_t d = 0; d < dirs_.size(); ++d) {
            at[int(d)] = uint32_t(out.size());
            const Directory& dir = dirs_[d];
            size_t start = out.size();
            // Where this directory's out-of-line data will start: after the entry count, 12 bytes
            // per field and the next offset. One field in a directory at 8 gives 8 + 2 + 12 + 4 =
            // 26.
            size_t data = start + 2 + 12 * dir.fields.size() + 4;
            std::vector<uint8_t> dataBytes;
            put16(out, uint16_t(dir.fields.size()));
            for (const Field& f : dir.fields) {
                put16(out, f.tag);
                put16(out, f.type);
                put32(out, f.count);
                if (f.subDirectory >= 0) {
                    pointerPatches.push_back({out.size(), f.subDirectory});
                    put32(out, 0);
                } else if (f.valueIsOffsetToBlob) {
                    // A blob gets no padding, so one of odd length leaves the next value at an odd
                    // offset.
                    put32(out, uint32_t(data + dataBytes.size()));
                    dataBytes.insert(dataBytes.end(), f.blob.begin(), f.blob.end());
                } else if (f.value.size() <= 4) {
                    // Short values are left-justified: a big-endian SHORT of 6 is written as 00 06
                    // 00 00.
                    std::vector<uint8_t> v = f.value;
                    v.resize(4, 0);
                    out.insert(out.end(), v.begin(), v.end());
                } else {
                    put32(out, uint32_t(data + dataBytes.size()));
                    dataBytes.insert(dataBytes.end(), f.value.begin(), f.value.end());
                    // The extra byte keeps the following offset even and isn't part of the count.
                    if (dataBytes.size() % 2)
                        dataBytes.push_back(0);
                }
            }
            nextPatches.push_back({out.size(), dir.next});
            put32(out, 0);
            out.insert(out.end(), dataBytes.begin(), dataBytes.end());
        }
        // Runs after all directories are laid out, since a link may lead to one whose position
        // wasn't known when the link was written.
        auto patch = [&](size_t pos, uint32_t v) {
            std::vector<uint8_t> b;
            put32(b, v);
            std::memcpy(out.data() + pos, b.data(), 4);
        };
        // at.at throws std::out_of_range for an index that was never added, so a wrong link stops
        // the test instead of yielding a stray offset.
        for (auto [pos, d] : pointerPatches)
            patch(pos, at.at(d));
        for (auto [pos, d] : nextPatches)
            if (d >= 0)
                patch(pos, at.at(d));
        return out;
    }

private:
    bool be_;
    std::vector<Directory> dirs_;
};

// IFD0 -> Exif -> Interoperability, IFD0 -> GPS, IFD0 -> IFD1 with the given
// JPEG preview: the layout of a usual camera file.
inline std::vector<uint8_t> cameraTiff(bool bigEndian, const std::vector<uint8_t>& thumbnail)
{
    TiffBuilder b(bigEndian);
    Directory ifd0, exif, interop, gps, ifd1;
    ifd0.fields = {b.ascii(0x010F, "Canon"), b.ascii(0x0110, "Canon EOS 40D"),
                   b.shorts(0x0112, {6}),    b.rationals(0x011A, {{72, 1}}),
                   b.shorts(0x0212, {2, 1}), b.pointer(0x8769, 1),
                   b.pointer(0x8825, 3)};
    // The links use the order of the loop below: ifd0 0, exif 1, interop 2, gps 3, ifd1 4.
    // Changing that order means changing every pointer and this next.
    ifd0.next = 4;
    exif.fields = {b.rationals(0x829A, {{1, 125}}), b.rationals(0x829D, {{28, 10}}),
                   b.bytes(0x9000, 7, {'0', '2', '2', '0'}), b.shorts(0x9209, {0x10}), b.pointer(0xA005, 2)};
    interop.fields = {b.ascii(0x0001, "R98"), b.bytes(0x0002, 7, {'0', '1', '0', '0'})};
    // Latitude 35 degrees, 39 minutes and 2916/100 = 29.16 seconds, north.
    gps.fields = {b.bytes(0x0000, 1, {2, 2, 0, 0}), b.ascii(0x0001, "N"),
                  b.rationals(0x0002, {{35, 1}, {39, 1}, {2916, 100}})};
    ifd1.fields = {b.shorts(0x0103, {6}), b.rationals(0x011A, {{72, 1}}), b.blobOffset(0x0201, thumbnail),
                   b.longs(0x0202, {uint32_t(thumbnail.size())})};
    for (auto* d : {&ifd0, &exif, &interop, &gps, &ifd1})
        b.add(*d);
    return b.tiff();
}

// A JPEG with a JFIF APP0 segment, then APP1 "Exif\0\0" holding the TIFF
// structure, then a minimal rest.
inline std::vector<uint8_t> exifJpeg(const std::vector<uint8_t>& tiff, int segmentsBefore = 1)
{
    std::vector<uint8_t> out = {0xFF, 0xD8};
    for (int i = 0; i < segmentsBefore; ++i) {
        // The segment length 0x0010 counts its own two bytes and the 14 after them, but not the
        // marker, so the array has 18 bytes.
        const uint8_t app0[] = {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
        out.insert(out.end(), std::begin(app0), std::end(app0));
    }
    // The 8 is two bytes for the length field and six for "Exif" with its two NULs. The field has
    // 16 bits, so the TIFF structure can have at most 65527 bytes.
    size_t length = tiff.size() + 8;
    out.insert(out.end(), {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length), 'E', 'x', 'i', 'f', 0, 0});
    out.insert(out.end(), tiff.begin(), tiff.end());
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

inline void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // The stream is a temporary that closes at the end of this statement, so the data is written
    // out before a test opens the file. An existing file is replaced.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> readFile(const std::filesystem::path& path)
{
    // A missing file reads as an empty vector, not as an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace kestra::testing
