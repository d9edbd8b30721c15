// Wraps a TIFF structure in the containers that carry Exif: HEIF (an Exif
// item in the meta box, its bytes in one or more extents or in idat), JPEG
// XL (an Exif box), WebP (an EXIF chunk) and PNG (an eXIf chunk or a hex
// text profile), each around a smallest valid picture.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kestra::testing {

using Bytes = std::vector<uint8_t>;

inline void putBe(Bytes& out, uint64_t v, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}
inline void putLe32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
inline void append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}
inline void append(Bytes& out, const std::string& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// An ISO base media box: 32-bit size, type, body.
inline Bytes box(const std::string& type, const Bytes& body)
{
    Bytes out;
    putBe(out, 8 + body.size(), 4);
    append(out, type);
    append(out, body);
    return out;
}
inline Bytes fullBox(const std::string& type, uint8_t version, const Bytes& body)
{
    Bytes b{version, 0, 0, 0};
    append(b, body);
    return box(type, b);
}

// An Exif block of HEIF and JPEG XL: the offset from the field's end to the
// TIFF header, then what lies between ("Exif\0\0" for most writers) and the
// TIFF structure.
inline Bytes exifBlock(const Bytes& tiff, bool identifier = true)
{
    Bytes out;
    putBe(out, identifier ? 6 : 0, 4);
    if (identifier)
        append(out, std::string("Exif\0\0", 6));
    append(out, tiff);
    return out;
}

struct HeifOptions {
    int extents = 1;     // the Exif item's bytes in this many pieces
    bool inIdat = false; // construction method 1: inside the meta box
    uint64_t shift = 0;  // added to the first extent's offset (damage)
    uint64_t grow = 0;   // added to the last extent's length (damage)
};

// ftyp, meta (hdlr, pitm, iinf with a picture item 1 and the Exif item 2,
// iloc, maybe idat), mdat with the picture's and the Exif item's bytes.
inline Bytes heif(const Bytes& tiff, const HeifOptions& o = {})
{
    const Bytes exif = exifBlock(tiff);
    const Bytes picture(16, 0x5A);
    Bytes ftypBody;
    append(ftypBody, std::string("heic"));
    putBe(ftypBody, 0, 4);
    append(ftypBody, std::string("mif1heic"));
    const Bytes ftyp = box("ftyp", ftypBody);
    Bytes hdlr{0, 0, 0, 0};
    append(hdlr, std::string("pict"));
    hdlr.resize(hdlr.size() + 13, 0);
    Bytes iinf;
    putBe(iinf, 2, 2);
    Bytes infe1{0, 1, 0, 0};
    append(infe1, std::string("hvc1"));
    infe1.push_back(0);
    Bytes infe2{0, 2, 0, 0};
    append(infe2, std::string("Exif"));
    infe2.push_back(0);
    append(iinf, fullBox("infe", 2, infe1));
    append(iinf, fullBox("infe", 2, infe2));

    // Item locations with 4-byte offsets and lengths; the file offsets are
    // patched once the meta box's size is known.
    auto ilocFor = [&](uint64_t mdatData) {
        Bytes b{0x44, 0x00};
        putBe(b, 2, 2);
        putBe(b, 1, 2); // item 1
        putBe(b, 0, 2); // construction method 0
        putBe(b, 0, 2); // data reference
        putBe(b, 1, 2); // one extent
        putBe(b, mdatData, 4);
        putBe(b, picture.size(), 4);
        putBe(b, 2, 2); // item 2, Exif
        putBe(b, o.inIdat ? 1 : 0, 2);
        putBe(b, 0, 2);
        putBe(b, uint64_t(o.extents), 2);
        const uint64_t start = o.inIdat ? 0 : mdatData + picture.size();
        const uint64_t piece = exif.size() / uint64_t(o.extents);
        for (int k = 0; k < o.extents; ++k) {
            const uint64_t from = uint64_t(k) * piece;
            const uint64_t length = k + 1 == o.extents ? exif.size() - from : piece;
            putBe(b, start + from + (k == 0 ? o.shift : 0), 4);
            putBe(b, length + (k + 1 == o.extents ? o.grow : 0), 4);
        }
        return fullBox("iloc", 1, b);
    };
    auto metaFor = [&](uint64_t mdatData) {
        Bytes body;
        append(body, fullBox("hdlr", 0, hdlr));
        append(body, fullBox("pitm", 0, Bytes{0, 1}));
        append(body, fullBox("iinf", 0, iinf));
        append(body, ilocFor(mdatData));
        if (o.inIdat)
            append(body, box("idat", exif));
        return fullBox("meta", 0, body);
    };
    const uint64_t mdatData = ftyp.size() + metaFor(0).size() + 8;
    Bytes mdat = picture;
    if (!o.inIdat)
        append(mdat, exif);
    Bytes out = ftyp;
    append(out, metaFor(mdatData));
    append(out, box("mdat", mdat));
    return out;
}

// A JPEG XL container: signature, file type, a codestream box, the Exif box.
inline Bytes jpegXl(const Bytes& tiff)
{
    Bytes out{0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    Bytes ftyp;
    append(ftyp, std::string("jxl "));
    putBe(ftyp, 0, 4);
    append(ftyp, std::string("jxl "));
    append(out, box("ftyp", ftyp));
    append(out, box("jxlc", Bytes{0xFF, 0x0A, 0xFA, 0x1F, 0x01, 0x12, 0x08, 0x06, 0x01, 0x00}));
    append(out, box("Exif", exifBlock(tiff, false)));
    return out;
}

// A 1x1 lossless WebP with an EXIF chunk (a VP8X header announces it).
inline Bytes webp(const Bytes& tiff, bool identifier)
{
    auto chunk = [](const std::string& type, const Bytes& data) {
        Bytes c;
        append(c, type);
        putLe32(c, uint32_t(data.size()));
        append(c, data);
        if (data.size() % 2)
            c.push_back(0);
        return c;
    };
    Bytes exif;
    if (identifier)
        append(exif, std::string("Exif\0\0", 6));
    append(exif, tiff);
    Bytes body;
    append(body, std::string("WEBP"));
    append(body, chunk("VP8X", Bytes{0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    append(body, chunk("VP8L", Bytes{0x2F, 0, 0, 0, 0x10, 0x07, 0x10, 0x11, 0x11, 0x88, 0x88, 0xFE, 0x07}));
    append(body, chunk("EXIF", exif));
    Bytes out;
    append(out, std::string("RIFF"));
    putLe32(out, uint32_t(body.size()));
    append(out, body);
    return out;
}

inline Bytes pngChunk(const std::string& type, const Bytes& data)
{
    Bytes c;
    putBe(c, data.size(), 4);
    append(c, type);
    append(c, data);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
    crc = crc32(crc, data.data(), uInt(data.size()));
    putBe(c, crc, 4);
    return c;
}

inline Bytes zlibCompress(const Bytes& data)
{
    uLongf size = compressBound(uLong(data.size()));
    Bytes out(size);
    compress(out.data(), &size, data.data(), uLong(data.size()));
    out.resize(size);
    return out;
}

// The hex text form: "\nexif\n" then the length in eight places, then the
// bytes ("Exif\0\0" and the TIFF structure) in lines of 72 digits.
inline std::string hexProfile(const Bytes& tiff)
{
    Bytes bytes;
    append(bytes, std::string("Exif\0\0", 6));
    append(bytes, tiff);
    char head[32];
    std::snprintf(head, sizeof head, "\nexif\n%8zu\n", bytes.size());
    std::string text = head;
    static const char* const kHex = "0123456789abcdef";
    for (size_t i = 0; i < bytes.size(); ++i) {
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 15];
        if (i % 36 == 35)
            text += '\n';
    }
    text += '\n';
    return text;
}

enum class PngExif { Chunk, TextProfile, CompressedProfile };

// A 1x1 grey PNG with the given chunk after the picture data.
inline Bytes pngWith(const Bytes& chunk)
{
    Bytes out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    putBe(ihdr, 1, 4);
    putBe(ihdr, 1, 4);
    append(ihdr, Bytes{8, 0, 0, 0, 0});
    append(out, pngChunk("IHDR", ihdr));
    append(out, pngChunk("IDAT", zlibCompress(Bytes{0, 0x80})));
    append(out, chunk);
    append(out, pngChunk("IEND", {}));
    return out;
}

inline const std::string kProfileKeyword("Raw profile type exif\0", 22);

inline Bytes png(const Bytes& tiff, PngExif form)
{
    Bytes data;
    switch (form) {
    case PngExif::Chunk:
        return pngWith(pngChunk("eXIf", tiff));
    case PngExif::TextProfile:
        append(data, kProfileKeyword);
        append(data, hexProfile(tiff));
        return pngWith(pngChunk("tEXt", data));
    case PngExif::CompressedProfile: {
        append(data, kProfileKeyword);
        data.push_back(0); // deflate
        const std::string text = hexProfile(tiff);
        append(data, zlibCompress(Bytes(text.begin(), text.end())));
        return pngWith(pngChunk("zTXt", data));
    }
    }
    return {};
}

} // namespace kestra::testing
