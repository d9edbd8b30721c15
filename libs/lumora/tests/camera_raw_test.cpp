// Camera raw files shown by their largest JPEG preview. The files are built
// here: TIFF structures laid out the way cameras write them (a thumbnail in
// IFD0 or IFD1, a larger preview in a SubIFD next to the sensor data) around
// JPEGs made with our own encoder.
#include <gtest/gtest.h>

#include <cstring>

#include "codecs/codec_table.h"
#include "codecs/raw_preview.h"
#include "test_support.h"

namespace lumora::test {
namespace {

enum : uint16_t { kByte = 1, kShort = 3, kLong = 4, kUndefined = 7 };

struct Entry {
    uint16_t tag, type;
    std::vector<uint32_t> values; // for kUndefined: the offset and the count
};

// Little-endian (or with the magic given) TIFF laid out front to back:
// blobs and child IFDs are appended before the IFDs that point at them.
class RawBuilder {
public:
    explicit RawBuilder(const char magic[4] = "II*") : bytes_(8, 0) { std::memcpy(bytes_.data(), magic, 4); }

    uint32_t blob(const std::vector<uint8_t>& data)
    {
        const uint32_t at = uint32_t(bytes_.size());
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        if (bytes_.size() & 1)
            bytes_.push_back(0);
        return at;
    }

    uint32_t ifd(const std::vector<Entry>& entries, uint32_t next = 0)
    {
        // Values too long for the entry go in front of the IFD.
        std::vector<uint32_t> outside(entries.size(), 0);
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            if (e.type == kLong && e.values.size() > 1) {
                outside[i] = uint32_t(bytes_.size());
                for (uint32_t v : e.values)
                    put32(v);
            }
        }
        const uint32_t at = uint32_t(bytes_.size());
        put16(uint16_t(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            put16(e.tag);
            put16(e.type);
            if (e.type == kUndefined) {
                put32(e.values[1]);
                put32(e.values[0]);
                continue;
            }
            put32(uint32_t(e.values.size()));
            if (outside[i])
                put32(outside[i]);
            else if (e.type == kShort)
                put16(uint16_t(e.values[0])), put16(0);
            else if (e.type == kByte)
                for (size_t k = 0; k < 4; ++k)
                    bytes_.push_back(k < e.values.size() ? uint8_t(e.values[k]) : 0);
            else
                put32(e.values[0]);
        }
        put32(next);
        return at;
    }

    void first(uint32_t offset) { std::memcpy(bytes_.data() + 4, &offset, 4); }
    void patch32(uint32_t at, uint32_t value) { std::memcpy(bytes_.data() + at, &value, 4); }
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    void put16(uint16_t v) { bytes_.push_back(uint8_t(v)), bytes_.push_back(uint8_t(v >> 8)); }
    void put32(uint32_t v) { put16(uint16_t(v)), put16(uint16_t(v >> 16)); }
    std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> jpegOf(int32_t width, int32_t height, uint32_t seed)
{
    TempDir dir;
    Handle picture = photoPicture(width, height, seed);
    EXPECT_EQ(lumSaveImage(0, picture.get(), dir.file("p.jpg").c_str(), nullptr), LUM_OK);
    return readFile(dir.file("p.jpg"));
}

const std::vector<uint8_t>& thumbnail()
{
    static const std::vector<uint8_t> bytes = jpegOf(32, 24, 1);
    return bytes;
}
const std::vector<uint8_t>& preview()
{
    static const std::vector<uint8_t> bytes = jpegOf(160, 120, 2);
    return bytes;
}

Entry u16(uint16_t tag, uint32_t v)
{
    return {tag, kShort, {v}};
}
Entry u32(uint16_t tag, std::vector<uint32_t> v)
{
    return {tag, kLong, std::move(v)};
}
const Entry kDngVersion{50706, kByte, {1, 4, 0, 0}};

// A DNG as cameras and converters write it: a thumbnail in IFD0, the large
// preview (JPEG, one strip) and the sensor data (lossless JPEG, CFA) in
// SubIFDs. The sensor data comes first in the file and holds JPEG bytes too,
// so a walk that does not tell them apart picks it.
std::vector<uint8_t> dng()
{
    RawBuilder raw;
    const uint32_t thumb = raw.blob(thumbnail());
    const std::vector<uint8_t> sensor = jpegOf(400, 300, 3);
    const uint32_t sensorAt = raw.blob(sensor);
    const uint32_t large = raw.blob(preview());
    const uint32_t sensorIfd =
        raw.ifd({u16(259, 7), u16(262, 32803), u32(273, {sensorAt}), u32(279, {uint32_t(sensor.size())})});
    const uint32_t previewIfd =
        raw.ifd({u16(259, 7), u16(262, 6), u32(273, {large}), u32(279, {uint32_t(preview().size())})});
    raw.first(raw.ifd({u16(259, 1), u16(262, 2), u32(330, {sensorIfd, previewIfd}), u32(513, {thumb}),
                       u32(514, {uint32_t(thumbnail().size())}), kDngVersion}));
    return raw.bytes();
}

TEST(CameraRaw, DngShowsItsLargestPreviewNotTheSensorData)
{
    const auto file = dng();
    ASSERT_TRUE(codecs::sniffRaw(file));
    const auto picture = codecs::decode(file);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), 160);
    EXPECT_EQ(picture->height(), 120);
    EXPECT_EQ(colours(*picture), colours(*codecs::decodeJpeg(preview())));
}

// The other makers' layouts: the marks that tell a raw file from a TIFF and
// the places their previews live.
TEST(CameraRaw, EachMakersLayoutGivesItsPreview)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    std::vector<Case> cases;
    { // NEF/PEF/SRW/ARW: no DNGVersion; a CFA SubIFD, the preview in IFD0 as 513/514
        RawBuilder raw;
        const uint32_t large = raw.blob(preview());
        const uint32_t cfa = raw.ifd({u16(259, 1), u16(262, 32803)});
        raw.first(raw.ifd({u32(330, {cfa}), u32(513, {large}), u32(514, {uint32_t(preview().size())})}));
        cases.push_back({"CFA SubIFD", raw.bytes()});
    }
    { // CR2: its signature after the header; the preview in IFD0's strip, thumbnail in IFD1
        RawBuilder raw;
        raw.bytes().insert(raw.bytes().end(), {'C', 'R', 2, 0, 0, 0, 0, 0});
        const uint32_t thumb = raw.blob(thumbnail());
        const uint32_t large = raw.blob(preview());
        const uint32_t ifd1 = raw.ifd({u32(513, {thumb}), u32(514, {uint32_t(thumbnail().size())})});
        raw.first(raw.ifd({u16(259, 6), u32(273, {large}), u32(279, {uint32_t(preview().size())})}, ifd1));
        cases.push_back({"CR2", raw.bytes()});
    }
    { // ORF: its own magic, the preview in IFD1
        RawBuilder raw("IIRO");
        const uint32_t large = raw.blob(preview());
        const uint32_t ifd1 = raw.ifd({u32(513, {large}), u32(514, {uint32_t(preview().size())})});
        raw.first(raw.ifd({u16(259, 1)}, ifd1));
        cases.push_back({"ORF", raw.bytes()});
    }
    { // RW2: its own magic, the preview as the JpgFromRaw entry
        RawBuilder raw("IIU");
        const uint32_t large = raw.blob(preview());
        raw.first(raw.ifd({u16(259, 34316), {46, kUndefined, {large, uint32_t(preview().size())}}}));
        cases.push_back({"RW2", raw.bytes()});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(codecs::sniffRaw(c.file));
        const auto picture = codecs::decode(c.file);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->width(), 160);
    }
}

TEST(CameraRaw, PlainTiffsStayWithTheTiffCodec)
{
    TempDir dir;
    Handle picture = photoPicture(20, 10, 4);
    ASSERT_EQ(lumSaveImage(0, picture.get(), dir.file("p.tif").c_str(), nullptr), LUM_OK);
    const auto file = readFile(dir.file("p.tif"));
    EXPECT_FALSE(codecs::sniffRaw(file));
    const auto decoded = codecs::decode(file);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->width(), 20);
    // A TIFF that merely carries a JPEG thumbnail is no raw file either.
    RawBuilder tiff;
    const uint32_t thumb = tiff.blob(thumbnail());
    tiff.first(
        tiff.ifd({u16(259, 1), u16(262, 2), u32(513, {thumb}), u32(514, {uint32_t(thumbnail().size())})}));
    EXPECT_FALSE(codecs::sniffRaw(tiff.bytes()));
}

// Damaged tables end in a clean result: no preview (null) or the preview
// that is whole, never a hang or a read outside the file.
TEST(CameraRaw, DamagedTablesFailCleanlyOrFallBack)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int32_t width; // 0: nothing decodes
    };
    std::vector<Case> cases;
    { // IFD0 chained to itself and naming itself as its SubIFD
        RawBuilder raw;
        const uint32_t large = raw.blob(preview());
        const uint32_t at = uint32_t(raw.bytes().size());
        raw.first(raw.ifd(
            {u32(330, {at}), u32(513, {large}), u32(514, {uint32_t(preview().size())}), kDngVersion}, at));
        cases.push_back({"loop", raw.bytes(), 160});
    }
    { // the preview's offset and a SubIFD past the end of the file
        RawBuilder raw;
        raw.first(raw.ifd({u32(330, {0x7FFFFFF0}), u32(513, {0xFFFFFFF0}), u32(514, {4096}), kDngVersion}));
        cases.push_back({"outside", raw.bytes(), 0});
    }
    { // a length that runs past the end
        RawBuilder raw;
        const uint32_t large = raw.blob(preview());
        raw.first(raw.ifd({u32(513, {large}), u32(514, {0xFFFFFF00}), kDngVersion}));
        cases.push_back({"length", raw.bytes(), 0});
    }
    { // IFD0 itself outside the file
        RawBuilder raw("IIRO");
        raw.first(0xFFFFFFF8);
        cases.push_back({"ifd outside", raw.bytes(), 0});
    }
    { // the end of the file cut off, with the IFDs that lay there
        auto file = dng();
        file.resize(file.size() - preview().size() / 2);
        cases.push_back({"cut table", file, 0});
    }
    { // the large preview cut by the end of the file: the whole thumbnail is shown
        RawBuilder raw;
        const uint32_t thumb = raw.blob(thumbnail());
        const uint32_t ifd1 =
            raw.ifd({u32(513, {thumb}), u32(514, {uint32_t(thumbnail().size())}), kDngVersion});
        const uint32_t large = uint32_t(raw.bytes().size()) + 2 + 3 * 12 + 4;
        raw.first(raw.ifd({u16(259, 7), u32(273, {large}), u32(279, {uint32_t(preview().size())})}, ifd1));
        auto& bytes = raw.bytes();
        bytes.insert(bytes.end(), preview().begin(), preview().begin() + long(preview().size() / 2));
        cases.push_back({"cut preview", bytes, 32});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto picture = codecs::decode(c.file);
        EXPECT_EQ(picture ? picture->width() : 0, c.width);
    }
}

TEST(CameraRaw, ReducedLoadReducesThePreview)
{
    TempDir dir;
    writeFile(dir.file("photo.dng"), dng());
    LumLoadInfo info{};
    Handle reduced(lumLoadReducedImage(
        0, dir.file("photo.dng").c_str(), [](int32_t, int32_t, int32_t, uint64_t) { return 0.5f; }, 0,
        &info));
    ASSERT_NE(reduced, nullptr);
    EXPECT_EQ(info.width, 160);
    EXPECT_EQ(pictureIn(reduced.get()).width(), 80);
}

} // namespace
} // namespace lumora::test
