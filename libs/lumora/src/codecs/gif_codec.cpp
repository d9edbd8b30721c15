// GIF through giflib: the first frame, placed on the logical screen, as an
// 8-bit picture with the frame's colour map (or the global one). Pixels the
// frame does not cover take the background index. Writing quantises deeper
// pictures to the 6 x 6 x 6 colour cube (no dithering); paletted pictures are
// written with their own palette.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/codec_table.h"
#include "codecs/gif_reader.h"
#include "load/load_budget.h"
#include "lumora.h"

namespace lumora::codecs {

namespace {

// An interlaced frame cut part way has only some of its passes: each row
// not reached shows the nearest row read above it, within the eight rows of
// the first pass, as a picture being received is shown (the rows below the
// last one of the first pass stay background).
void spreadPassesRead(const GifImageDesc& desc, const std::vector<bool>& read, Picture& picture)
{
    const int left = std::max(desc.Left, 0);
    const int right = std::min(desc.Left + desc.Width, picture.width());
    if (left >= right)
        return;
    int from = -1;
    for (int row = 0; row < desc.Height; ++row) {
        if (read[size_t(row)]) {
            from = row;
            continue;
        }
        const int y = desc.Top + row, source = desc.Top + from;
        if (from < 0 || row - from >= 8 || y < 0 || y >= picture.height() || source < 0 ||
            source >= picture.height())
            continue;
        std::memcpy(picture.row(y) + left, picture.row(source) + left, size_t(right - left));
    }
}

// With cut not null, a frame whose data ends early keeps the rows read (the
// rest stays background) and sets *cut.
bool readFrame(GifFileType* gif, Picture& picture, bool* cut = nullptr)
{
    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount < 1 || map->ColorCount > 256)
        return false;
    for (int i = 0; i < map->ColorCount; ++i)
        picture.palette()[i] = PaletteEntry{map->Colors[i].Blue, map->Colors[i].Green, map->Colors[i].Red, 0};
    if (desc.Width <= 0 || desc.Height <= 0)
        return false;
    std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
    // Interlaced frames come in four passes: rows 0, 8, ...; 4, 12, ...; 2, 6, ...; 1, 3, ...
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    const int passes = desc.Interlace ? 4 : 1;
    std::vector<bool> read(desc.Interlace ? size_t(desc.Height) : 0);
    for (int pass = 0; pass < passes; ++pass) {
        const int first = desc.Interlace ? kStart[pass] : 0;
        const int step = desc.Interlace ? kStep[pass] : 1;
        for (int row = first; row < desc.Height; row += step) {
            if (DGifGetLine(gif, line.data(), desc.Width) != GIF_OK) {
                if (!cut || (pass == 0 && row == first))
                    return false;
                if (desc.Interlace)
                    spreadPassesRead(desc, read, picture);
                return *cut = true;
            }
            if (desc.Interlace)
                read[size_t(row)] = true;
            const int y = desc.Top + row;
            if (y < 0 || y >= picture.height())
                continue;
            uint8_t* out = picture.row(y);
            for (int x = 0; x < desc.Width; ++x) {
                const int px = desc.Left + x;
                if (px >= 0 && px < picture.width())
                    out[px] = line[size_t(x)];
            }
        }
    }
    return true;
}

} // namespace

bool sniffGif(Bytes bytes)
{
    return bytes.size() >= 6 && std::memcmp(bytes.data(), "GIF8", 4) == 0 &&
           (bytes[4] == '7' || bytes[4] == '9') && bytes[5] == 'a';
}

namespace {

std::unique_ptr<Picture> decodeGifWhole(Bytes bytes, bool* cut)
{
    GifMemoryInput input{bytes, 0};
    GifFile gif = openGifMemory(input);
    if (!gif)
        return nullptr;
    if (!readToNextGifImage(gif.get(), nullptr))
        return nullptr;
    // A zero logical screen (seen in the wild) means "as large as the frame".
    int32_t width = gif->SWidth, height = gif->SHeight;
    if (width <= 0 || height <= 0) {
        width = gif->Image.Left + gif->Image.Width;
        height = gif->Image.Top + gif->Image.Height;
    }
    // LZW codes of at least 3 bits, each giving at most 4096 pixels: a
    // frame larger than that cannot come from the bytes present.
    const uint64_t screen = uint64_t(width) * uint64_t(height);
    const uint64_t frame = uint64_t(std::max(gif->Image.Width, 0)) * uint64_t(std::max(gif->Image.Height, 0));
    if (!plausibleExpansion(frame, bytes.size(), 4096 * 8 / 3 + 1) || !withinBudget(screen, screen))
        return nullptr;
    auto picture = Picture::create(width, height, 8);
    if (!picture)
        return nullptr;
    if (gif->SColorMap && gif->SBackGroundColor < gif->SColorMap->ColorCount)
        std::memset(picture->pixels(), gif->SBackGroundColor, picture->byteSize());
    if (!readFrame(gif.get(), *picture, cut))
        return nullptr;
    return picture;
}

} // namespace

std::unique_ptr<Picture> decodeGif(Bytes bytes)
{
    return decodeGifWhole(bytes, nullptr);
}

std::unique_ptr<Picture> decodeGifCut(Bytes bytes)
{
    bool cut = false;
    auto picture = decodeGifWhole(bytes, &cut);
    return cut ? std::move(picture) : nullptr;
}

int32_t encodeGif(const Picture& picture, const char* path, int32_t)
{
    const int32_t width = picture.width(), height = picture.height();
    if (width > 0xFFFF || height > 0xFFFF)
        return LUM_ERROR_ENCODER;
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path, false, &error);
    if (!gif)
        return LUM_ERROR_ENCODER;
    const bool paletted = picture.isPaletted();
    const int colours = paletted ? std::max(2, picture.paletteSize()) : 256;
    ColorMapObject* map = GifMakeMapObject(colours, nullptr);
    bool ok = map != nullptr;
    if (ok) {
        if (paletted) {
            for (int i = 0; i < picture.paletteSize(); ++i)
                map->Colors[i] = GifColorType{picture.palette()[i].red, picture.palette()[i].green,
                                              picture.palette()[i].blue};
        } else {
            for (int i = 0; i < 216; ++i)
                map->Colors[i] =
                    GifColorType{uint8_t(i / 36 * 51), uint8_t(i / 6 % 6 * 51), uint8_t(i % 6 * 51)};
        }
        EGifSetGifVersion(gif, true);
        ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    }
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    std::vector<uint8_t> bgr(size_t(width) * 3);
    for (int32_t y = 0; ok && y < height; ++y) {
        if (paletted) {
            for (int32_t x = 0; x < width; ++x)
                line[size_t(x)] = GifPixelType(picture.indexAt(x, y));
        } else {
            rowAsBgr(picture, y, bgr.data());
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* p = &bgr[size_t(x) * 3];
                auto level = [](uint8_t v) { return (v + 25) / 51; };
                line[size_t(x)] = GifPixelType(level(p[2]) * 36 + level(p[1]) * 6 + level(p[0]));
            }
        }
        ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
    }
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    return ok ? LUM_OK : LUM_ERROR_ENCODER;
}

} // namespace lumora::codecs
