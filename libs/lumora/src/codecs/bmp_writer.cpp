// Bitmap files as the library writes them (also the form of undo snapshots
// and clipboard blocks): 14-byte file header, 40-byte BITMAPINFOHEADER, the
// full palette of a paletted picture, rows bottom-up, no compression. 16-bit
// pictures are x1r5g5b5 and 32-bit ones keep their fourth byte.
#include <cstring>

#include "codecs/codec_table.h"
#include "lumora.h"
#include "model/services.h"

namespace lumora {

namespace {

void put16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v)
{
    put16(p, v);
    put16(p + 2, v >> 16);
}

} // namespace

std::vector<uint8_t> encodeBitmapFile(const Picture& picture)
{
    const size_t paletteBytes = size_t(picture.paletteSize()) * 4;
    const size_t pixelOffset = 14 + 40 + paletteBytes;
    const size_t pixelBytes = picture.byteSize();
    std::vector<uint8_t> file(pixelOffset + pixelBytes);
    uint8_t* p = file.data();
    p[0] = 'B';
    p[1] = 'M';
    put32(p + 2, uint32_t(file.size()));
    put32(p + 10, uint32_t(pixelOffset));
    uint8_t* info = p + 14;
    put32(info, 40);
    put32(info + 4, uint32_t(picture.width()));
    put32(info + 8, uint32_t(picture.height()));
    put16(info + 12, 1);
    put16(info + 14, uint32_t(picture.bitsPerPixel()));
    put32(info + 16, 0); // BI_RGB
    put32(info + 20, uint32_t(pixelBytes));
    put32(info + 24, 2835); // 72 dots per inch
    put32(info + 28, 2835);
    put32(info + 32, uint32_t(picture.paletteSize()));
    if (paletteBytes)
        std::memcpy(info + 40, picture.palette(), paletteBytes);
    uint8_t* rows = p + pixelOffset;
    for (int32_t y = 0; y < picture.height(); ++y)
        std::memcpy(rows + size_t(picture.height() - 1 - y) * size_t(picture.stride()), picture.row(y),
                    size_t(picture.stride()));
    return file;
}

int32_t saveBitmapFile(const Picture& picture, const char* path)
{
    return codecs::writeWholeFile(path, encodeBitmapFile(picture)) ? LUM_OK : LUM_ERROR_ENCODER;
}

namespace codecs {

int32_t encodeBmp(const Picture& picture, const char* path, int32_t)
{
    return saveBitmapFile(picture, path);
}

} // namespace codecs
} // namespace lumora
