// PNG through libpng. Paletted files without transparency keep their 1, 2
// (widened to 4), 4 or 8 bits and their palette; greyscale without
// transparency becomes 8-bit with a grey palette; anything with an alpha
// channel or a transparency chunk becomes 32-bit with the alpha flag; RGB is
// 24-bit, 16-bit RGB 32-bit.
//
// libpng reports errors by longjmp, so the functions that call it keep only
// plain pointers alive across its calls and free them by hand.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codecs/codec_table.h"
#include "load/load_budget.h"
#include "lumora.h"

namespace lumora::codecs {

namespace {

struct MemoryInput {
    const uint8_t* data;
    size_t size;
    size_t position;
    // A file read for what it holds: the chunk it ends in is handed over
    // with zeros for its missing bytes, so that the rows its data reached
    // still decode (the zeros then stop the decompression).
    bool keepCut = false;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
    if (length > in->size - in->position && in->keepCut && in->position < in->size) {
        const size_t present = in->size - in->position;
        std::memcpy(out, in->data + in->position, present);
        std::memset(out + present, 0, length - present);
        in->position = in->size;
        return;
    }
    if (length > in->size - in->position)
        png_error(png, "truncated");
    std::memcpy(out, in->data + in->position, length);
    in->position += length;
}

void quietWarning(png_structp, png_const_charp) {}
void failError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

enum class Layout { Indexed, Grey, Bgr, Bgra, Bgrx };

// Whether the rows the header declares can come out of the file's bytes
// (deflate expands at most 1032 times; every row carries a filter byte), and
// whether a picture of pictureBytesPerPixel bytes a pixel, and as much again
// for rows widened on the way, stays within the load budget.
bool pngAffordable(png_structp png, png_infop info, size_t fileBytes, uint64_t pictureBytesPerPixel)
{
    const uint64_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    const uint64_t rawBytes = (uint64_t(png_get_rowbytes(png, info)) + 1) * height;
    return plausibleExpansion(rawBytes, fileBytes, 1032) &&
           withinBudget(width * height, width * height * pictureBytesPerPixel * 2);
}

struct DecodeState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Picture* picture = nullptr;
    uint8_t* scratch = nullptr; // rows of 2-bit indices before widening
    png_bytep* rows = nullptr;
    // Rows of a non-interlaced file read so far: a file cut short keeps them.
    png_uint_32 rowsDone = 0;
    bool interlaced = false;
};

// Points libpng at the bytes and reads the header, with limits that keep a
// hostile header from costing more than the picture cap. Called under the
// caller's setjmp; it holds nothing a longjmp could leak.
void readHeader(png_structp png, png_infop info, MemoryInput& input)
{
    png_set_read_fn(png, &input, readFromMemory);
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_chunk_malloc_max(png, 64u << 20);
    png_read_info(png, info);
}

// Runs libpng; returns false after any libpng error. Everything allocated,
// the picture included, is left in state for the caller to free or keep; no
// local here has a destructor for a longjmp to skip.
bool runDecode(DecodeState& s, MemoryInput& input)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    readHeader(s.png, s.info, input);

    const png_uint_32 width = png_get_image_width(s.png, s.info);
    const png_uint_32 height = png_get_image_height(s.png, s.info);
    const int bitDepth = png_get_bit_depth(s.png, s.info);
    const int colorType = png_get_color_type(s.png, s.info);
    const bool transparency = png_get_valid(s.png, s.info, PNG_INFO_tRNS) != 0;
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return false;
    if (!pngAffordable(s.png, s.info, input.size, 4))
        return false;

    Layout layout;
    int32_t depth;
    if (colorType == PNG_COLOR_TYPE_PALETTE && !transparency) {
        layout = Layout::Indexed;
        depth = bitDepth == 2 ? 4 : bitDepth;
    } else if (colorType == PNG_COLOR_TYPE_GRAY && !transparency) {
        layout = Layout::Grey;
        depth = 8;
        if (bitDepth < 8)
            png_set_expand_gray_1_2_4_to_8(s.png);
    } else if ((colorType & PNG_COLOR_MASK_ALPHA) || transparency) {
        layout = Layout::Bgra;
        depth = 32;
        png_set_expand(s.png);
        png_set_gray_to_rgb(s.png);
        png_set_bgr(s.png);
    } else if (bitDepth == 16) {
        layout = Layout::Bgrx;
        depth = 32;
        png_set_bgr(s.png);
        png_set_filler(s.png, 0, PNG_FILLER_AFTER);
    } else {
        layout = Layout::Bgr;
        depth = 24;
        png_set_bgr(s.png);
    }
    if (bitDepth == 16)
        png_set_strip_16(s.png);
    png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);

    s.picture = Picture::create(int32_t(width), int32_t(height), depth).release();
    if (!s.picture)
        return false;
    Picture* picture = s.picture;

    if (layout == Layout::Indexed) {
        png_colorp palette = nullptr;
        int count = 0;
        if (!png_get_PLTE(s.png, s.info, &palette, &count) || count < 1 || count > 256)
            return false;
        const int usable = std::min(count, picture->paletteSize());
        for (int i = 0; i < usable; ++i)
            picture->palette()[i] = PaletteEntry{palette[i].blue, palette[i].green, palette[i].red, 0};
    } else if (layout == Layout::Grey) {
        setGreyPalette(*picture);
    }

    s.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!s.rows)
        return false;
    const size_t rowBytes = png_get_rowbytes(s.png, s.info);
    const bool widen = layout == Layout::Indexed && bitDepth == 2;
    if (widen) {
        s.scratch = static_cast<uint8_t*>(std::malloc(rowBytes * height));
        if (!s.scratch)
            return false;
        for (png_uint_32 y = 0; y < height; ++y)
            s.rows[y] = s.scratch + rowBytes * y;
    } else {
        if (rowBytes > size_t(picture->stride()))
            return false;
        for (png_uint_32 y = 0; y < height; ++y)
            s.rows[y] = picture->row(int32_t(y));
    }
    s.interlaced = png_get_interlace_type(s.png, s.info) != PNG_INTERLACE_NONE;
    if (s.interlaced || widen) {
        png_read_image(s.png, s.rows);
    } else {
        for (png_uint_32 y = 0; y < height; ++y, ++s.rowsDone)
            png_read_row(s.png, s.rows[y], nullptr);
    }
    if (widen)
        for (png_uint_32 y = 0; y < height; ++y)
            expandTwoBitRow(s.rows[y], picture->row(int32_t(y)), int32_t(width));
    picture->setAlpha(layout == Layout::Bgra);
    return true;
}

// The rows of a file as blue, green, red, whatever its colour type:
// palettes and grey expanded, 16-bit samples cut to 8, alpha left out. Only
// plain pointers live across libpng's calls.
struct RowState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    JpegRowSink* sink = nullptr;
    PngPassSink* passes = nullptr;
    uint8_t* passRow = nullptr; // one row of a pass, freed by the caller
    JpegRows outcome = JpegRows::Failed;
};

// Reads the header and asks for 24-bit rows; false for a file that is not
// (or is) interlaced as wanted, or whose rows its bytes cannot hold.
bool startRowDecode(RowState& s, MemoryInput& input, bool interlaced)
{
    readHeader(s.png, s.info, input);
    const png_uint_32 height = png_get_image_height(s.png, s.info);
    if (png_get_image_width(s.png, s.info) > 0x7FFFFFFF || height > 0x7FFFFFFF ||
        (png_get_interlace_type(s.png, s.info) != PNG_INTERLACE_NONE) != interlaced ||
        !pngAffordable(s.png, s.info, input.size, 0))
        return false;
    png_set_expand(s.png);
    png_set_strip_16(s.png);
    png_set_strip_alpha(s.png);
    png_set_gray_to_rgb(s.png);
    png_set_bgr(s.png);
    png_read_update_info(s.png, s.info);
    return png_get_rowbytes(s.png, s.info) == size_t(png_get_image_width(s.png, s.info)) * 3;
}

bool runRowDecode(RowState& s, MemoryInput& input)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    if (!startRowDecode(s, input, false))
        return false;
    const png_uint_32 height = png_get_image_height(s.png, s.info);
    uint8_t* rows[JpegRowSink::MaxRows];
    for (int32_t y = 0; y < int32_t(height);) {
        // A sink may offer room past the last row.
        const int32_t n = std::min(s.sink->reserve(y, rows), int32_t(height) - y);
        if (n <= 0) {
            s.outcome = JpegRows::Stopped;
            return true;
        }
        for (int32_t i = 0; i < n; ++i)
            png_read_row(s.png, rows[i], nullptr);
        y += n;
        s.sink->publish(y);
    }
    s.outcome = JpegRows::Decoded;
    return true;
}

// Without libpng's interlace handling each pass comes as a picture of its
// own, its rows as narrow as the pass; a pass with no rows or no columns is
// left out by libpng, and so here.
bool runPassDecode(RowState& s, MemoryInput& input)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    if (!startRowDecode(s, input, true))
        return false;
    const png_uint_32 width = png_get_image_width(s.png, s.info);
    const png_uint_32 height = png_get_image_height(s.png, s.info);
    s.passRow = static_cast<uint8_t*>(std::malloc(size_t(width) * 3));
    if (!s.passRow)
        return false;
    for (int pass = 0; pass < 7; ++pass) {
        const png_uint_32 columns = PNG_PASS_COLS(width, pass), rows = PNG_PASS_ROWS(height, pass);
        if (columns == 0 || rows == 0)
            continue;
        const int32_t x0 = int32_t(PNG_PASS_START_COL(pass));
        const int32_t step = int32_t(1) << PNG_PASS_COL_SHIFT(pass);
        for (png_uint_32 r = 0; r < rows; ++r) {
            png_read_row(s.png, s.passRow, nullptr);
            const int32_t y = int32_t(PNG_ROW_FROM_PASS_ROW(r, pass));
            if (s.passes->wantsRow(y))
                s.passes->passRow(y, x0, step, s.passRow, int32_t(columns));
        }
    }
    s.outcome = JpegRows::Decoded;
    return true;
}

} // namespace

JpegRows decodePngPasses(Bytes bytes, PngPassSink& sink)
{
    MemoryInput input{bytes.data(), bytes.size(), 0};
    RowState state;
    state.passes = &sink;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failError, quietWarning);
    if (!state.png)
        return JpegRows::Failed;
    state.info = png_create_info_struct(state.png);
    const bool ok = state.info && runPassDecode(state, input);
    std::free(state.passRow);
    png_destroy_read_struct(&state.png, state.info ? &state.info : nullptr, nullptr);
    return ok ? state.outcome : JpegRows::Failed;
}

bool pngRowsSize(Bytes bytes, int32_t& width, int32_t& height, bool* interlaced)
{
    if (!sniffPng(bytes) || bytes.size() < 33 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return false;
    const auto word = [&](size_t at) {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
               bytes[at + 3];
    };
    const uint32_t w = word(16), h = word(20);
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF || bytes[28] > 1)
        return false;
    width = int32_t(w);
    height = int32_t(h);
    if (interlaced)
        *interlaced = bytes[28] == 1;
    return true;
}

JpegRows decodePngRows(Bytes bytes, JpegRowSink& sink)
{
    // A file cut short gives the rows its data reached before it fails.
    MemoryInput input{bytes.data(), bytes.size(), 0, true};
    RowState state;
    state.sink = &sink;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failError, quietWarning);
    if (!state.png)
        return JpegRows::Failed;
    state.info = png_create_info_struct(state.png);
    const bool ok = state.info && runRowDecode(state, input);
    png_destroy_read_struct(&state.png, state.info ? &state.info : nullptr, nullptr);
    return ok ? state.outcome : JpegRows::Failed;
}

bool sniffPng(Bytes bytes)
{
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

namespace {

// With cut not null, a non-interlaced file whose data ends (or breaks) after
// some rows is kept for them, the rows below grey, and *cut set.
std::unique_ptr<Picture> decodePngWhole(Bytes bytes, bool* cut)
{
    MemoryInput input{bytes.data(), bytes.size(), 0, cut != nullptr};
    DecodeState state;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failError, quietWarning);
    if (!state.png)
        return nullptr;
    state.info = png_create_info_struct(state.png);
    const bool ok = state.info && runDecode(state, input);
    std::unique_ptr<Picture> result(state.picture);
    std::free(state.rows);
    std::free(state.scratch);
    png_destroy_read_struct(&state.png, state.info ? &state.info : nullptr, nullptr);
    if (!ok && cut && result && !state.interlaced && state.rowsDone > 0) {
        *cut = true;
        const bool grey = !result->isPaletted();
        for (int32_t y = int32_t(state.rowsDone); y < result->height(); ++y)
            std::memset(result->row(y), grey ? 0x80 : 0, size_t(result->stride()));
        return result;
    }
    if (!ok)
        result.reset();
    return result;
}

} // namespace

std::unique_ptr<Picture> decodePng(Bytes bytes)
{
    return decodePngWhole(bytes, nullptr);
}

std::unique_ptr<Picture> decodePngCut(Bytes bytes)
{
    bool cut = false;
    auto picture = decodePngWhole(bytes, &cut);
    return cut ? std::move(picture) : nullptr;
}

namespace {

struct EncodeState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    uint8_t* row = nullptr;
    // Filled only up to the picture's palette size, and only for paletted pictures.
    png_color palette[256];
};

bool runEncode(EncodeState& s, const Picture& picture, FILE* file)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_init_io(s.png, file);
    const int32_t width = picture.width();
    const bool paletted = picture.isPaletted();
    const bool alpha = picture.bitsPerPixel() == 32 && picture.hasAlpha();
    png_set_IHDR(s.png, s.info, uint32_t(width), uint32_t(picture.height()),
                 paletted ? picture.bitsPerPixel() : 8,
                 paletted ? PNG_COLOR_TYPE_PALETTE : (alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB),
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (paletted) {
        for (int i = 0; i < picture.paletteSize(); ++i)
            s.palette[i] =
                png_color{picture.palette()[i].red, picture.palette()[i].green, picture.palette()[i].blue};
        png_set_PLTE(s.png, s.info, s.palette, picture.paletteSize());
    }
    png_write_info(s.png, s.info);
    if (!paletted)
        png_set_bgr(s.png);
    s.row = static_cast<uint8_t*>(std::malloc(size_t(width) * 4 + 4));
    if (!s.row)
        return false;
    for (int32_t y = 0; y < picture.height(); ++y) {
        if (paletted) {
            png_write_row(s.png, const_cast<png_bytep>(picture.row(y)));
            continue;
        }
        if (alpha)
            rowAsBgra(picture, y, s.row);
        else
            rowAsBgr(picture, y, s.row);
        png_write_row(s.png, s.row);
    }
    png_write_end(s.png, s.info);
    return true;
}

} // namespace

int32_t encodePng(const Picture& picture, const char* path, int32_t)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return LUM_ERROR_ENCODER;
    EncodeState state;
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failError, quietWarning);
    state.info = state.png ? png_create_info_struct(state.png) : nullptr;
    bool ok = state.png && state.info && runEncode(state, picture, file);
    std::free(state.row);
    png_destroy_write_struct(&state.png, &state.info);
    // Buffered data may reach the disk only now, so a full disk can first show up here and has to
    // fail the encode.
    if (std::fclose(file) != 0)
        ok = false;
    return ok ? LUM_OK : LUM_ERROR_ENCODER;
}

} // namespace lumora::codecs
