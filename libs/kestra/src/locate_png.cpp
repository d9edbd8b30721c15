// PNG files: chunks of big-endian length, type, data and CRC. Exif is the
// eXIf chunk; older writers stored it as a text chunk (tEXt, zTXt or iTXt)
// named "Raw profile type exif" (or "... APP1"), whose text is the profile's
// name, its length and its bytes in hexadecimal.
#include "container_parts.h"

#include "kestra.h"

#include <zlib.h>

#include <array>
#include <string_view>

namespace kestra {

namespace {

constexpr uint64_t kMaxChunkLength = 0x7FFFFFFF;

// Inflates a zlib stream, refusing more than `limit` bytes of output.
bool inflateAll(std::span<const uint8_t> in, size_t limit, std::vector<uint8_t>& out, bool& tooLarge)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    std::array<uint8_t, 16384> chunk;
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = chunk.data();
        z.avail_out = static_cast<uInt>(chunk.size());
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        const size_t produced = chunk.size() - z.avail_out;
        if (out.size() + produced > limit) {
            tooLarge = true;
            break;
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(produced));
        if (produced == 0 && z.avail_in == 0 && status == Z_OK)
            break; // input ended early
    }
    inflateEnd(&z);
    return status == Z_STREAM_END && !tooLarge;
}

int hexValue(uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isSpace(uint8_t c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// "\nexif\n    1234\n4578696600004d4d002a..." to the bytes it spells.
int32_t decodeProfile(std::string_view text, TiffLocation& out)
{
    size_t at = 0;
    while (at < text.size() && isSpace(uint8_t(text[at])))
        ++at;
    while (at < text.size() && text[at] != '\n')
        ++at; // the profile's name
    while (at < text.size() && isSpace(uint8_t(text[at])))
        ++at;
    uint64_t length = 0;
    bool digits = false;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        length = length * 10 + uint64_t(text[at++] - '0');
        digits = true;
        if (length > kMaxGathered)
            return KES_NO_MEMORY;
    }
    if (!digits)
        return KES_FAILED;
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(std::min<uint64_t>(length, text.size() / 2)));
    int high = -1;
    for (; at < text.size() && bytes.size() < length; ++at) {
        const uint8_t c = uint8_t(text[at]);
        if (isSpace(c))
            continue;
        const int v = hexValue(c);
        if (v < 0)
            break;
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(uint8_t(high << 4 | v));
            high = -1;
        }
    }
    out.bytes = TiffBytes::ofBytes(std::move(bytes));
    skipExifIdentifier(out.bytes);
    out.exifBlock = true;
    return 0;
}

bool isProfileName(std::string_view keyword)
{
    return keyword == "Raw profile type exif" || keyword == "Raw profile type APP1";
}

// A text chunk holding the Exif profile: its text, decompressed where the
// chunk says so. Result 0 with the text, 1 for another text chunk, or a
// failure code.
int32_t profileText(uint32_t type, std::span<const uint8_t> data, std::vector<uint8_t>& text)
{
    const auto* begin = data.data();
    const auto* nul = static_cast<const uint8_t*>(std::memchr(begin, 0, data.size()));
    if (!nul || !isProfileName({reinterpret_cast<const char*>(begin), size_t(nul - begin)}))
        return 1;
    std::span<const uint8_t> rest = data.subspan(size_t(nul - begin) + 1);
    bool compressed = type == fourCc("zTXt");
    if (type == fourCc("zTXt")) {
        if (rest.empty())
            return KES_FAILED;
        rest = rest.subspan(1); // compression method
    } else if (type == fourCc("iTXt")) {
        if (rest.size() < 2)
            return KES_FAILED;
        compressed = rest[0] != 0;
        rest = rest.subspan(2);
        for (int field = 0; field < 2; ++field) { // language tag, translated keyword
            const auto* end = static_cast<const uint8_t*>(std::memchr(rest.data(), 0, rest.size()));
            if (!end)
                return KES_FAILED;
            rest = rest.subspan(size_t(end - rest.data()) + 1);
        }
    }
    if (!compressed) {
        text.assign(rest.begin(), rest.end());
        return 0;
    }
    bool tooLarge = false;
    // Two hex digits a byte, and a line break every few dozen.
    if (!inflateAll(rest, 3 * kMaxGathered, text, tooLarge))
        return tooLarge ? KES_NO_MEMORY : KES_FAILED;
    return 0;
}

} // namespace

int32_t locateInPng(const FileSource& file, TiffLocation& out)
{
    uint64_t at = 8;
    for (uint32_t i = 0; i < kMaxChunks; ++i) {
        std::array<uint8_t, 8> h{};
        if (!file.readExact(at, h))
            break;
        const uint64_t length = uint64_t(h[0]) << 24 | uint64_t(h[1]) << 16 | uint64_t(h[2]) << 8 | h[3];
        const uint32_t type = uint32_t(h[4]) << 24 | uint32_t(h[5]) << 16 | uint32_t(h[6]) << 8 | h[7];
        const uint64_t body = at + 8;
        if (length > kMaxChunkLength)
            break;
        if (type == fourCc("IEND"))
            break;
        const bool text = type == fourCc("tEXt") || type == fourCc("zTXt") || type == fourCc("iTXt");
        if (type == fourCc("eXIf") || text) {
            if (length > file.size() - body)
                return type == fourCc("eXIf") ? KES_FAILED : KES_NOT_EXIF;
        }
        if (type == fourCc("eXIf")) {
            file.prefetch(body, length);
            out.bytes = TiffBytes::ofFile(file, body, length);
            skipExifIdentifier(out.bytes);
            out.exifBlock = true;
            return 0;
        }
        if (text) {
            // The keyword comes first (at most 79 characters): a chunk of
            // another name is passed over without reading its text.
            std::array<uint8_t, 22> keyword{};
            if (length >= keyword.size() && file.readExact(body, keyword) &&
                std::memcmp(keyword.data(), "Raw profile type ", 17) == 0) {
                if (length > kMaxGathered)
                    return KES_NO_MEMORY;
                std::vector<uint8_t> data(static_cast<size_t>(length));
                if (!file.readExact(body, data))
                    return KES_FAILED;
                std::vector<uint8_t> profile;
                int32_t r = profileText(type, data, profile);
                if (r < 0)
                    return r;
                if (r == 0)
                    return decodeProfile({reinterpret_cast<const char*>(profile.data()), profile.size()},
                                         out);
            }
        }
        at = body + length + 4; // and the CRC
    }
    return KES_NOT_EXIF;
}

} // namespace kestra
