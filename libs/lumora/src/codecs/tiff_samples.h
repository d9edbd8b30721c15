// The stored 8-bit samples of a TIFF's rows, read strip by strip or tile by
// tile whatever the layout (the samples of a pixel together or in planes),
// for pictures whose colours are made outside libtiff: its general reader
// knows only the plain ink products of a CMYK file.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <vector>

namespace lumora::codecs {

// Part of the picture (a strip or tile, cut to the picture) that did not
// decode.
struct TiffPiece {
    uint32_t x, y, width, height;
};

class TiffSamples {
public:
    // False unless every sample is 8 bits and a pixel holds at least kept.
    // Nothing is allocated yet: the caller weighs pieceBytes() first.
    bool open(TIFF* tiff, uint32_t kept);
    // The bytes of the buffer for one strip or tile.
    uint64_t pieceBytes() const { return pieceBytes_; }
    // Rows top to top + count - 1 into out, kept bytes a pixel (the first
    // kept samples of each). Every strip or tile they touch is read once;
    // one that does not decode leaves zeros where it gave nothing and is
    // added to damaged. False when the buffer cannot be had.
    bool read(uint32_t top, uint32_t count, uint8_t* out, std::vector<TiffPiece>& damaged);

private:
    TIFF* tiff_ = nullptr;
    uint32_t width_ = 0, height_ = 0, pieceWidth_ = 0, pieceHeight_ = 0;
    uint32_t samples_ = 0, kept_ = 0, planes_ = 1;
    bool tiled_ = false;
    uint64_t pieceBytes_ = 0;
    std::vector<uint8_t> buffer_;
};

// Paints the pieces grey in rows of pixelBytes a pixel (0 the first of
// rows top on), as the parts of a damaged file that hold nothing are shown.
void paintPiecesGrey(const std::vector<TiffPiece>& pieces, uint32_t top, uint32_t count, uint8_t* rows,
                     size_t stride, int pixelBytes);

} // namespace lumora::codecs
