// JPEG through TurboJPEG. Colour pictures decode straight into the 24-bit
// rows (blue, green, red, with our stride as the pitch), greyscale into an
// 8-bit picture with a grey palette, CMYK into a 32-bit picture.
#include <turbojpeg.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jerror.h>
#include <jpeglib.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "codecs/cmyk_profile.h"
#include "codecs/codec_table.h"
#include "codecs/picture_rows.h"
#include "load/load_budget.h"
#include "load/orientation.h"
#include "lumora.h"
#include "threads/kept_helpers.h"

namespace lumora::codecs {

namespace {

struct TjDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

// Adobe files store CMYK inverted; an Adobe APP14 marker says so. Both kinds
// are turned into RGB through the file's CMYK profile when it carries one,
// else by the usual (1 - ink) products.
void cmykRowToBgrx(const uint8_t* cmyk, uint8_t* out, int32_t width, bool inverted)
{
    for (int32_t x = 0; x < width; ++x, cmyk += 4, out += 4) {
        uint32_t c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[0] = uint8_t(y * k / 255);
        out[1] = uint8_t(m * k / 255);
        out[2] = uint8_t(c * k / 255);
        out[3] = 0;
    }
}

bool hasAdobeMarker(Bytes bytes)
{
    // APP14 "Adobe" in the first markers of the file.
    for (size_t i = 2; i + 11 < bytes.size() && i < 65536;) {
        if (bytes[i] != 0xFF)
            return false;
        const uint8_t marker = bytes[i + 1];
        const size_t length = size_t(bytes[i + 2]) << 8 | bytes[i + 3];
        if (marker == 0xEE && length >= 7 && bytes[i + 4] == 'A' && bytes[i + 5] == 'd' &&
            bytes[i + 6] == 'o' && bytes[i + 7] == 'b' && bytes[i + 8] == 'e')
            return true;
        if (marker == 0xDA || length < 2)
            return false;
        i += 2 + length;
    }
    return false;
}

// A decode fails on a fatal error and on a stream that ends early (a
// truncated file); other warnings (stray bytes between markers and the like,
// common in camera files) leave a whole picture and are accepted.
bool decodeFailed(tjhandle tj, int status)
{
    if (status == 0)
        return false;
    if (tjGetErrorCode(tj) == TJERR_FATAL)
        return true;
    const char* message = tjGetErrorStr2(tj);
    return message && std::strstr(message, "Premature end") != nullptr;
}

// Where a cut file may be shown for what it holds: the rows its data reached
// decode as they are, the rest as the library leaves them (the mid-grey of
// coefficients never read); only a fatal error fails. cut tells whether the
// file ended early.
bool decodeFailedUnlessCut(tjhandle tj, int status, bool& cut)
{
    if (!decodeFailed(tj, status))
        return false;
    if (tjGetErrorCode(tj) == TJERR_FATAL)
        return true;
    cut = true;
    return false;
}

// The header as TurboJPEG reads it, with the handle that read it for the
// decode that follows. False for anything TurboJPEG refuses.
struct JpegHeader {
    TjHandle tj;
    int width = 0, height = 0, colorspace = 0;
};

bool readHeader(Bytes bytes, JpegHeader& header)
{
    if (bytes.size() > 0xFFFFFFFFu)
        return false;
    header.tj.reset(tjInitDecompress());
    int subsampling = 0;
    return header.tj && tjDecompressHeader3(header.tj.get(), const_cast<unsigned char*>(bytes.data()),
                                            static_cast<unsigned long>(bytes.size()), &header.width,
                                            &header.height, &subsampling, &header.colorspace) == 0;
}

// The row-by-row decode judges errors as TurboJPEG does, so that the two
// decodes fail on the same files: TurboJPEG keeps the message of the first
// warning (or of a fatal error) and calls the decode failed when that message
// tells of an early end, or when a fatal error came before any warning. A
// fatal error after a warning it counts as a warning and keeps the rows
// decoded so far; the row decode leaves that rare case to the whole decode.
struct RowErrors {
    jpeg_error_mgr manager;
    std::jmp_buf fatal;
    int firstWarning = -1;
};

void onFatalError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<RowErrors*>(info->err)->fatal, 1);
}

void onMessage(j_common_ptr info, int level)
{
    auto* errors = reinterpret_cast<RowErrors*>(info->err);
    if (level < 0 && errors->firstWarning < 0)
        errors->firstWarning = info->err->msg_code;
}

void quietly(j_common_ptr) {}

// The library's error manager for `info`: fatal errors jump to
// errors.fatal, warnings are counted, nothing is printed.
void takeErrors(jpeg_decompress_struct& info, RowErrors& errors)
{
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = onFatalError;
    errors.manager.emit_message = onMessage;
    errors.manager.output_message = quietly;
}

// What decoding the file would cost, read from its header alone. A file
// of several scans (progressive ones above all) is decoded from a buffer of
// every coefficient of the picture, about twice its pixel count in bytes per
// component, whatever scale the rows are wanted at.
struct Demands {
    bool read = false;
    uint64_t pixels = 0;
    uint64_t coefficientBytes = 0;
    // Huffman coding spends at least one bit on every block of every
    // component; arithmetic coding has no such floor.
    uint64_t leastBytes = 0;
};

// Kept apart from any object with a destructor, like decodeRows.
Demands readDemands(const uint8_t* data, unsigned long size)
{
    jpeg_decompress_struct info{};
    RowErrors errors;
    Demands demands;
    takeErrors(info, errors);
    if (setjmp(errors.fatal) != 0) {
        jpeg_destroy_decompress(&info);
        return Demands{};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    demands.read = true;
    demands.pixels = uint64_t(info.image_width) * info.image_height;
    uint64_t blocks = 0, paddedBlocks = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        blocks += uint64_t(component.width_in_blocks) * component.height_in_blocks;
        paddedBlocks += (uint64_t(component.width_in_blocks) + uint64_t(info.max_h_samp_factor)) *
                        (uint64_t(component.height_in_blocks) + uint64_t(info.max_v_samp_factor));
    }
    if (jpeg_has_multiple_scans(&info))
        demands.coefficientBytes = paddedBlocks * DCTSIZE2 * sizeof(JCOEF);
    demands.leastBytes = info.arith_code ? 0 : blocks / 8;
    jpeg_destroy_decompress(&info);
    return demands;
}

// Kept apart from any object with a destructor: a fatal error jumps back
// into this frame from inside the library.
JpegRows decodeRows(const uint8_t* data, unsigned long size, int32_t width, int32_t height, int32_t firstRow,
                    JpegRowSink& sink)
{
    jpeg_decompress_struct info{};
    RowErrors errors;
    takeErrors(info, errors);
    if (setjmp(errors.fatal) != 0) {
        jpeg_destroy_decompress(&info);
        return errors.firstWarning < 0 ? JpegRows::Failed : JpegRows::Undecided;
    }
    jpeg_create_decompress(&info);
    // Beyond the budget the library stops with an error rather than
    // allocate (it keeps no backing store on disk).
    info.mem->max_memory_to_use = long(std::min<uint64_t>(loadBudgetBytes(), uint64_t(LONG_MAX)));
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    if (int64_t(info.output_width) != width || int64_t(info.output_height) != height ||
        info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return JpegRows::Undecided;
    }
    // Skipped rows are entropy-decoded only: the coefficients of the rows
    // before must still be read to find where the first wanted row starts.
    if (firstRow > 0 && jpeg_skip_scanlines(&info, JDIMENSION(firstRow)) != JDIMENSION(firstRow)) {
        jpeg_destroy_decompress(&info);
        return JpegRows::Undecided;
    }
    JSAMPROW rows[JpegRowSink::MaxRows];
    while (info.output_scanline < info.output_height) {
        const int32_t y = int32_t(info.output_scanline);
        const int32_t n = sink.reserve(y, rows);
        if (n <= 0) {
            jpeg_destroy_decompress(&info);
            return JpegRows::Stopped;
        }
        const JDIMENSION read = jpeg_read_scanlines(&info, rows, JDIMENSION(n));
        sink.publish(y + int32_t(read));
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return errors.firstWarning == JWRN_JPEG_EOF ? JpegRows::Failed : JpegRows::Decoded;
}

} // namespace

bool jpegAffordable(Bytes bytes, uint64_t pictureBytes)
{
    if (bytes.size() > 0xFFFFFFFFu)
        return false;
    const Demands demands = readDemands(bytes.data(), static_cast<unsigned long>(bytes.size()));
    return demands.read && demands.leastBytes <= bytes.size() &&
           withinBudget(demands.pixels, demands.coefficientBytes + pictureBytes);
}

bool jpegColourSize(Bytes bytes, int32_t& width, int32_t& height)
{
    JpegHeader header;
    if (!readHeader(bytes, header) || header.colorspace == TJCS_GRAY || header.colorspace == TJCS_CMYK ||
        header.colorspace == TJCS_YCCK)
        return false;
    width = header.width;
    height = header.height;
    return true;
}

JpegRows decodeJpegRows(Bytes bytes, int32_t width, int32_t height, JpegRowSink& sink, int32_t firstRow)
{
    if (!jpegAffordable(bytes, 0))
        return JpegRows::Failed;
    return decodeRows(bytes.data(), static_cast<unsigned long>(bytes.size()), width, height, firstRow, sink);
}

bool jpegIsBaseline(Bytes bytes)
{
    // The first frame marker tells: SOF0 (baseline) or SOF1 (extended
    // sequential) decode one scan in order; every other kind does not.
    for (size_t i = 2; i + 4 <= bytes.size();) {
        if (bytes[i] != 0xFF)
            return false;
        const uint8_t marker = bytes[i + 1];
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return marker == 0xC0 || marker == 0xC1;
        const size_t length = size_t(bytes[i + 2]) << 8 | bytes[i + 3];
        if (marker == 0xDA || length < 2)
            return false;
        i += 2 + length;
    }
    return false;
}

bool secondDecoderWanted()
{
    if (usableProcessors() < 2)
        return false;
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    return errno != 0 || nice <= 0;
}

double jpegTopShare(size_t fileBytes, int64_t pixels)
{
    const double r = 6.5 * double(fileBytes) / double(std::max<int64_t>(pixels, 1));
    return std::clamp((1.0 + r) / (2.0 + r), 0.5, 0.85);
}

std::unique_ptr<Picture> decodeJpegInTwoParts(Bytes bytes, double share)
{
    int32_t width = 0, height = 0;
    if (!jpegColourSize(bytes, width, height) || height < 2 || !jpegIsBaseline(bytes))
        return nullptr;
    auto picture = Picture::create(width, height, 24);
    if (!picture)
        return nullptr;
    if (share <= 0)
        share = jpegTopShare(bytes.size(), int64_t(width) * height);
    const int32_t split = std::clamp(int32_t(double(height) * share), 1, height - 1);
    PictureRows parts[2] = {{*picture, split}, {*picture, height}};
    JpegRows decoded[2] = {JpegRows::Undecided, JpegRows::Undecided};
    runOnKeptHelpers(2, [&](int32_t part) {
        decoded[part] = decodeJpegRows(bytes, width, height, parts[part], part == 0 ? 0 : split);
    });
    // The bottom part read all of the file's data, so its verdict is the
    // whole decode's; anything short of a clean decode goes to TurboJPEG.
    if (decoded[0] != JpegRows::Stopped || decoded[1] != JpegRows::Decoded)
        return nullptr;
    return picture;
}

namespace {

// Rows of a stored picture written straight to where they stand in the
// upright one: blocks of rows are gathered and then written out column by
// column, so that the writes of a quarter turn are runs along the upright
// picture's rows rather than one pixel per row.
class UprightRows final : public JpegRowSink {
public:
    UprightRows(Picture& upright, int32_t orientation, int32_t width, int32_t height, int32_t first,
                int32_t last)
        : upright_(upright),
          orientation_(orientation),
          width_(width),
          height_(height),
          last_(last),
          blockStart_(first),
          stride_(int32_t(columnFriendlyStride(width))),
          block_(size_t(kBlockRows) * size_t(stride_))
    {
    }
    int32_t reserve(int32_t y, uint8_t** rows) override
    {
        const int32_t n = std::min({MaxRows, kBlockRows - (y - blockStart_), last_ - y});
        for (int32_t i = 0; i < n; ++i)
            rows[i] = block_.data() + size_t(y - blockStart_ + i) * size_t(stride_);
        return std::max(n, 0);
    }
    void publish(int32_t count) override
    {
        if (count - blockStart_ < kBlockRows && count < last_)
            return;
        writeBlock(blockStart_, count);
        blockStart_ = count;
    }

private:
    // Rows gathered before they are written out: each run written along an
    // upright row is this long, which keeps the pages a block touches few.
    static constexpr int32_t kBlockRows = 128;
    void writeBlock(int32_t y0, int32_t y1)
    {
        placeStoredRows(block_.data(), size_t(stride_), y0, y1, width_, height_, orientation_, upright_);
    }

    Picture& upright_;
    const int32_t orientation_, width_, height_, last_;
    int32_t blockStart_;
    const int32_t stride_;
    std::vector<uint8_t> block_;
};

} // namespace

std::unique_ptr<Picture> decodeJpegUpright(Bytes bytes, int32_t orientation)
{
    int32_t width = 0, height = 0;
    if (orientation < 2 || orientation > 8 || !jpegColourSize(bytes, width, height) || height < 2 ||
        !jpegAffordable(bytes, uint64_t(strideFor(24, width)) * uint64_t(height)))
        return nullptr;
    const bool swap = orientation >= 5;
    auto picture = Picture::create(swap ? height : width, swap ? width : height, 24);
    if (!picture)
        return nullptr;
    if (int64_t(width) * height >= kTwoPartFromPixels && secondDecoderWanted() && jpegIsBaseline(bytes)) {
        const int32_t split = std::clamp(
            int32_t(double(height) * jpegTopShare(bytes.size(), int64_t(width) * height)), 1, height - 1);
        UprightRows parts[2] = {{*picture, orientation, width, height, 0, split},
                                {*picture, orientation, width, height, split, height}};
        JpegRows decoded[2] = {JpegRows::Undecided, JpegRows::Undecided};
        runOnKeptHelpers(2, [&](int32_t part) {
            decoded[part] = decodeJpegRows(bytes, width, height, parts[part], part == 0 ? 0 : split);
        });
        return decoded[0] == JpegRows::Stopped && decoded[1] == JpegRows::Decoded ? std::move(picture)
                                                                                  : nullptr;
    }
    UprightRows rows(*picture, orientation, width, height, 0, height);
    return decodeJpegRows(bytes, width, height, rows) == JpegRows::Decoded ? std::move(picture) : nullptr;
}

bool sniffJpeg(Bytes bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

namespace {

// The whole decode; with cut not null a file that ends early is kept for
// what it holds (and *cut set) instead of refused.
std::unique_ptr<Picture> decodeJpegWhole(Bytes bytes, bool* cut)
{
    JpegHeader header;
    if (!readHeader(bytes, header))
        return nullptr;
    const TjHandle& tj = header.tj;
    const int width = header.width, height = header.height, colorspace = header.colorspace;
    // The picture and (for CMYK) the samples beside it, on top of what the
    // codec itself holds.
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    const uint64_t pictureBytes = colorspace == TJCS_GRAY                              ? pixels
                                  : colorspace == TJCS_CMYK || colorspace == TJCS_YCCK ? pixels * 8
                                                                                       : pixels * 3;
    if (!jpegAffordable(bytes, pictureBytes))
        return nullptr;
    auto* data = const_cast<unsigned char*>(bytes.data());
    const auto failed = [&](int status) {
        return cut ? decodeFailedUnlessCut(tj.get(), status, *cut) : decodeFailed(tj.get(), status);
    };
    const auto size = static_cast<unsigned long>(bytes.size());
    // The buffers start zeroed so that no row is ever left uninitialised.
    if (colorspace == TJCS_GRAY) {
        auto picture = Picture::create(width, height, 8);
        if (!picture)
            return nullptr;
        setGreyPalette(*picture);
        if (failed(tjDecompress2(tj.get(), data, size, picture->pixels(), width, picture->stride(), height,
                                 TJPF_GRAY, 0)))
            return nullptr;
        return picture;
    }
    if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) {
        auto picture = Picture::create(width, height, 32);
        if (!picture)
            return nullptr;
        // The CMYK samples are as large as the picture itself.
        std::vector<uint8_t> cmyk(size_t(width) * 4 * size_t(height));
        if (failed(tjDecompress2(tj.get(), data, size, cmyk.data(), width, width * 4, height, TJPF_CMYK, 0)))
            return nullptr;
        const bool inverted = hasAdobeMarker(bytes);
        if (!cmykRowsThroughProfile(bytes, cmyk.data(), *picture, inverted))
            for (int y = 0; y < height; ++y)
                cmykRowToBgrx(cmyk.data() + size_t(y) * size_t(width) * 4, picture->row(y), width, inverted);
        return picture;
    }
    if (!cut && int64_t(width) * height >= kTwoPartFromPixels && secondDecoderWanted())
        if (auto picture = decodeJpegInTwoParts(bytes))
            return picture;
    auto picture = Picture::create(width, height, 24);
    if (!picture)
        return nullptr;
    if (failed(tjDecompress2(tj.get(), data, size, picture->pixels(), width, picture->stride(), height,
                             TJPF_BGR, 0)))
        return nullptr;
    return picture;
}

} // namespace

std::unique_ptr<Picture> decodeJpeg(Bytes bytes)
{
    return decodeJpegWhole(bytes, nullptr);
}

std::unique_ptr<Picture> decodeJpegCut(Bytes bytes)
{
    bool cut = false;
    auto picture = decodeJpegWhole(bytes, &cut);
    return cut ? std::move(picture) : nullptr;
}

int32_t encodeJpeg(const Picture& picture, const char* path, int32_t quality)
{
    TjHandle tj(tjInitCompress());
    if (!tj)
        return LUM_ERROR_ENCODER;
    const int32_t width = picture.width(), height = picture.height();
    const bool direct = picture.bitsPerPixel() == 24 || picture.bitsPerPixel() == 32;
    std::vector<uint8_t> expanded;
    const uint8_t* source = picture.pixels();
    int pitch = picture.stride();
    int format = picture.bitsPerPixel() == 32 ? TJPF_BGRX : TJPF_BGR;
    if (!direct) {
        expanded.resize(size_t(width) * 3 * size_t(height));
        for (int32_t y = 0; y < height; ++y)
            rowAsBgr(picture, y, expanded.data() + size_t(y) * size_t(width) * 3);
        source = expanded.data();
        pitch = width * 3;
        format = TJPF_BGR;
    }
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    if (tjCompress2(tj.get(), source, width, pitch, height, format, &jpeg, &jpegSize, TJSAMP_420, quality,
                    0) != 0) {
        tjFree(jpeg);
        return LUM_ERROR_ENCODER;
    }
    const bool written = writeWholeFile(path, {jpeg, jpegSize});
    tjFree(jpeg);
    return written ? LUM_OK : LUM_ERROR_ENCODER;
}

} // namespace lumora::codecs
