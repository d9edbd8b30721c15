// Reading the colour profile from the container alone: the pixels are never
// decoded, so asking costs little beside a load.
#include "codecs/embedded_profile.h"

#include <lcms2.h>
#include <libheif/heif.h>
#include <tiffio.h>
#include <webp/demux.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "codecs/nclx_profile.h"
#include "codecs/saved_profile.h"
#include "codecs/tiff_memory.h"

namespace lumora::codecs {

namespace {

// No real profile comes near this; a larger one is a hostile file asking
// for memory.
constexpr size_t kMaxProfileBytes = size_t{16} << 20;

// The caller must have checked that four bytes are there. Each byte is widened before its shift so
// that a high first byte does not reach a sign bit.
uint32_t bigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// JPEG: APP2 segments "ICC_PROFILE\0", sequence number, count, then a
// chunk. Segments may come in any order; every number from 1 to count must be
// there exactly once for the profile to be used.
std::vector<uint8_t> jpegProfile(Bytes bytes)
{
    static constexpr char kTag[] = "ICC_PROFILE";
    std::map<int, Bytes> chunks;
    int count = 0;
    // Starts after the two-byte start-of-image marker; each turn then needs a marker and a length,
    // four bytes.
    size_t at = 2;
    while (at + 4 <= bytes.size()) {
        // Losing step with the markers discards even the chunks already found, whereas a segment
        // with a bad length further down merely ends the walk.
        if (bytes[at] != 0xFF)
            return {};
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        // These markers stand alone with no length field, so reading one would take the following
        // marker for a size.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) // the scan: every header segment is behind us
            break;
        // The length counts its own two bytes but not the marker: a value of 16 means 14 bytes of
        // body and a step of 18.
        const size_t length = size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length < 2 || at + 2 + length > bytes.size())
            break;
        const uint8_t* body = bytes.data() + at + 4;
        const size_t bodyLength = length - 2;
        // Twelve bytes are compared so that the terminating zero of the tag counts too. Two more
        // hold the numbers, and a body longer than 14 leaves at least one byte of profile.
        if (marker == 0xE2 && bodyLength > 14 && std::memcmp(body, kTag, 12) == 0) {
            const int sequence = body[12], total = body[13];
            if (sequence == 0 || total == 0 || sequence > total || (count != 0 && total != count) ||
                chunks.count(sequence) != 0)
                return {};
            count = total;
            // A view into the file, not a copy; the bytes are joined once the set is known to be
            // complete.
            chunks[sequence] = Bytes(body + 14, bodyLength - 14);
        }
        at += 2 + length;
    }
    // The numbers are distinct and lie between 1 and count, so having count of them proves that
    // none is missing.
    if (count == 0 || int(chunks.size()) != count)
        return {};
    std::vector<uint8_t> profile;
    // The map is ordered by sequence number, which puts chunks back in order however the file
    // stored them.
    for (const auto& [sequence, chunk] : chunks)
        profile.insert(profile.end(), chunk.begin(), chunk.end());
    return profile;
}

// Unpacks a zlib stream of unknown unpacked size by growing the output 64 KB at a time. Anything
// but a complete stream gives an empty vector, so a cut profile is never passed on as a whole one.
std::vector<uint8_t> inflated(Bytes compressed)
{
    std::vector<uint8_t> out;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return {};
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = uInt(std::min<size_t>(compressed.size(), UINT32_MAX));
    int status = Z_OK;
    while (status == Z_OK) {
        // Checked before each step, so a small input that unpacks to a huge output is stopped less
        // than 64 KB past the limit.
        if (out.size() >= kMaxProfileBytes) {
            status = Z_MEM_ERROR;
            break;
        }
        const size_t done = out.size();
        out.resize(done + 65536);
        stream.next_out = out.data() + done;
        stream.avail_out = 65536;
        status = inflate(&stream, Z_NO_FLUSH);
        // Drops the part of the step that inflate left unused, so that the next step continues
        // directly after the real data.
        out.resize(done + (65536 - stream.avail_out));
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? out : std::vector<uint8_t>{};
}

// PNG: iCCP wins; else sRGB; else gAMA with cHRM describe the primaries
// and the transfer, from which a profile is made. Only chunks before the
// first IDAT count.
std::vector<uint8_t> pngProfile(Bytes bytes)
{
    bool srgb = false, haveGamma = false, haveChromaticity = false;
    uint32_t gamma = 0;
    uint32_t chromaticity[8] = {};
    // Skips the eight-byte signature. Each chunk then has 12 bytes around its body: length, type
    // and a checksum, which is stepped over unread.
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const uint32_t length = bigEndian32(&bytes[at]);
        const uint8_t* type = &bytes[at + 4];
        // The loop condition guarantees 12 bytes from here, so the subtraction cannot wrap, as
        // adding a huge length to the offset could on a 32-bit build.
        if (length > bytes.size() - at - 12)
            break;
        const uint8_t* body = &bytes[at + 8];
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0)
            break;
        if (std::memcmp(type, "iCCP", 4) == 0) {
            // A name of 1 to 79 bytes, its terminator, method 0 (zlib).
            const uint8_t* end =
                static_cast<const uint8_t*>(std::memchr(body, 0, std::min<uint32_t>(length, 80)));
            // For the name "abc" the terminator is at 3 and the compressed data starts at 5. The
            // length test comes before end[1] is read, so the method byte is known to lie inside
            // the chunk.
            if (end == nullptr || end == body || size_t(end - body) + 2 > length || end[1] != 0)
                return {};
            const size_t skip = size_t(end - body) + 2;
            // Returning at once is what makes iCCP win over an sRGB chunk seen earlier. A profile
            // that does not unpack gives nothing, with no fall back to the other chunks.
            return inflated(Bytes(body + skip, length - skip));
        }
        if (std::memcmp(type, "sRGB", 4) == 0 && length == 1)
            srgb = true;
        if (std::memcmp(type, "gAMA", 4) == 0 && length == 4) {
            gamma = bigEndian32(body);
            // Zero is treated as no gamma because the exponent is later divided by it.
            haveGamma = gamma != 0;
        }
        if (std::memcmp(type, "cHRM", 4) == 0 && length == 32) {
            for (int i = 0; i < 8; ++i)
                chromaticity[i] = bigEndian32(body + 4 * i);
            haveChromaticity = true;
        }
        at += size_t(length) + 12;
    }
    if (srgb)
        return savedProfile(cmsCreate_sRGBProfile());
    if (!haveGamma || !haveChromaticity)
        return {};
    // Both chunks store values times 100,000: 31270 stands for 0.3127, and a gamma of 45455 gives
    // a decoding curve of about 2.2. The chromaticities come in the order white, red, green, blue,
    // x before y.
    const auto xy = [&](int i) { return chromaticity[i] / 100000.0; };
    const cmsCIExyY white{xy(0), xy(1), 1.0};
    const cmsCIExyYTRIPLE primaries{{xy(2), xy(3), 1.0}, {xy(4), xy(5), 1.0}, {xy(6), xy(7), 1.0}};
    // Turning x, y chromaticities into XYZ divides by y, so a zero would give no usable primaries.
    if (white.y <= 0 || primaries.Red.y <= 0 || primaries.Green.y <= 0 || primaries.Blue.y <= 0)
        return {};
    // gAMA holds the encoding exponent; the profile's curve decodes.
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 100000.0 / gamma);
    if (!curve)
        return {};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    // The three channels point to one curve, so it is freed once, after the profile has taken its
    // own copies.
    cmsFreeToneCurve(curve);
    return savedProfile(profile);
}

std::vector<uint8_t> tiffProfile(Bytes bytes)
{
    // Declared before tiff so that it is destroyed after it: the open handle reads through this
    // object.
    TiffMemoryFile file{bytes};
    const TiffFile tiff = openTiffInMemory(file, tmsize_t(kMaxProfileBytes));
    if (!tiff)
        return {};
    std::vector<uint8_t> profile;
    uint32_t count = 0;
    void* data = nullptr;
    // The data belongs to libtiff and goes away with the handle, so it is copied out before tiff
    // closes.
    if (TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &count, &data) && data && count > 0 &&
        count <= kMaxProfileBytes) {
        const auto* p = static_cast<const uint8_t*>(data);
        profile.assign(p, p + count);
    }
    return profile;
}

std::vector<uint8_t> webpProfile(Bytes bytes)
{
    // Only points at the file's bytes, and the demuxer does not copy them either, so they must
    // outlive it.
    const WebPData data{bytes.data(), bytes.size()};
    WebPDemuxer* demux = WebPDemux(&data);
    if (!demux)
        return {};
    std::vector<uint8_t> profile;
    WebPChunkIterator chunk;
    // The header flag is asked first; chunk numbers start at 1, so this takes the first ICCP
    // chunk. The iterator is released only where the lookup succeeded.
    if ((WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG) != 0 &&
        WebPDemuxGetChunk(demux, "ICCP", 1, &chunk)) {
        profile.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    WebPDemuxDelete(demux);
    return profile;
}

bool looksLikeHeif(Bytes bytes)
{
    // A HEIF file opens with a box whose type follows its four-byte size, hence offset 4.
    return bytes.size() >= 12 && std::memcmp(bytes.data() + 4, "ftyp", 4) == 0;
}

std::vector<uint8_t> heifProfile(Bytes bytes)
{
    heif_context* context = heif_context_alloc();
    if (!context)
        return {};
    std::vector<uint8_t> profile;
    heif_image_handle* handle = nullptr;
    // The context reads straight from the caller's bytes, so they have to stay in place until it
    // is freed. The handle exists only when both calls succeed, which is why it is released inside
    // this branch.
    if (heif_context_read_from_memory_without_copy(context, bytes.data(), bytes.size(), nullptr).code ==
            heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
        const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
        if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
            const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
            // The size comes from the file, so it is checked before it is used to allocate.
            if (size > 0 && size <= kMaxProfileBytes) {
                profile.resize(size);
                if (heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok)
                    profile.clear();
            }
        } else if (type == heif_color_profile_type_nclx) {
            // Here the file describes its colours by code numbers and primaries instead of holding
            // a profile, so nclxProfile makes one from them.
            heif_color_profile_nclx* nclx = nullptr;
            if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code == heif_error_Ok && nclx) {
                NclxColour colour;
                colour.primaries = int(nclx->color_primaries);
                colour.transfer = int(nclx->transfer_characteristics);
                colour.red[0] = nclx->color_primary_red_x, colour.red[1] = nclx->color_primary_red_y;
                colour.green[0] = nclx->color_primary_green_x, colour.green[1] = nclx->color_primary_green_y;
                colour.blue[0] = nclx->color_primary_blue_x, colour.blue[1] = nclx->color_primary_blue_y;
                colour.white[0] = nclx->color_primary_white_x, colour.white[1] = nclx->color_primary_white_y;
                profile = nclxProfile(colour);
            }
            // Outside the success branch, so that a description that was handed out is freed even
            // if the call reported an error.
            if (nclx)
                heif_nclx_color_profile_free(nclx);
        }
        heif_image_handle_release(handle);
    }
    heif_context_free(context);
    return profile;
}

} // namespace

std::vector<uint8_t> embeddedColourProfile(Bytes bytes)
{
    // Stays empty for formats without a branch below, such as BMP and GIF. The branches only
    // extract; one check at the end covers them all, so callers get either bytes with a profile's
    // size and mark or an empty vector.
    std::vector<uint8_t> profile;
    if (sniffJpeg(bytes))
        profile = jpegProfile(bytes);
    else if (sniffPng(bytes))
        profile = pngProfile(bytes);
    else if (sniffTiff(bytes))
        profile = tiffProfile(bytes);
    else if (sniffWebp(bytes))
        profile = webpProfile(bytes);
    else if (looksLikeHeif(bytes) && sniffHeif(bytes))
        profile = heifProfile(bytes);
    // An ICC profile opens with its own size and "acsp" at byte 36.
    if (profile.size() < 132 || std::memcmp(profile.data() + 36, "acsp", 4) != 0)
        profile.clear();
    return profile;
}

} // namespace lumora::codecs
