/*
 * Turns a range of a TIFF's rows into tightly packed 8-bit samples. open() checks the layout and
 * works out the size of one piece, a strip or a tile; read() decodes the pieces that overlap the
 * range into one reused buffer and copies out the wanted rows and channels. Pieces that fail are
 * listed by read(), and paintPiecesGrey() can then cover them in the finished rows. open() must
 * have succeeded before read(), and the TIFF must stay open, since only its pointer is kept.
 */
#include "codecs/tiff_samples.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace lumora::codecs {

bool TiffSamples::open(TIFF* tiff, uint32_t kept)
{
    uint16_t bits = 1, samples = 1, planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    if (bits != 8 || samples < kept || kept == 0 || !TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width_) ||
        !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height_) || width_ == 0 || height_ == 0)
        return false;
    tiff_ = tiff;
    samples_ = samples;
    kept_ = kept;
    // With separate planes, only the first kept ones are decoded; otherwise one piece carries all
    // the samples of its pixels.
    planes_ = planar == PLANARCONFIG_SEPARATE ? kept : 1;
    tiled_ = TIFFIsTiled(tiff) != 0;
    uint64_t bufferBytes = 0;
    if (tiled_) {
        if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &pieceWidth_) ||
            !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &pieceHeight_))
            return false;
        bufferBytes = uint64_t(TIFFTileSize64(tiff));
    } else {
        pieceWidth_ = width_;
        pieceHeight_ = height_;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &pieceHeight_);
        // Without the tag the default is the largest 32-bit value, meaning one strip for the whole
        // picture, so it is cut to the height. The lower bound keeps read() from dividing by zero.
        pieceHeight_ = std::clamp<uint32_t>(pieceHeight_, 1, height_);
        bufferBytes = uint64_t(TIFFStripSize64(tiff));
    }
    // A piece's rows lie back to back in its buffer, each a whole number
    // of bytes (no subsampling at 8 bits outside YCbCr).
    const uint64_t rowBytes = uint64_t(pieceWidth_) * (planes_ > 1 ? 1 : samples_);
    if (pieceWidth_ == 0 || pieceHeight_ == 0 || bufferBytes < rowBytes * pieceHeight_)
        return false;
    pieceBytes_ = bufferBytes;
    return true;
}

bool TiffSamples::read(uint32_t top, uint32_t count, uint8_t* out, std::vector<TiffPiece>& damaged)
{
    if (buffer_.size() != pieceBytes_) {
        // The size is later passed as a signed tmsize_t, so it has to fit in half the range of
        // size_t.
        if (pieceBytes_ > SIZE_MAX / 2)
            return false;
        try {
            buffer_.resize(size_t(pieceBytes_));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    // In 64 bits: a tile may reach past the picture by almost its size.
    const uint64_t end = std::min<uint64_t>(uint64_t(top) + count, height_);
    const uint32_t step = planes_ > 1 ? 1 : samples_;
    const size_t rowBytes = size_t(pieceWidth_) * step;
    // Starts at the piece holding row top: with top 100 and pieces of 64 rows, y0 begins at 64.
    for (uint64_t y0 = top / pieceHeight_ * uint64_t(pieceHeight_); y0 < end; y0 += pieceHeight_)
        for (uint64_t x0 = 0; x0 < width_; x0 += pieceWidth_) {
            const uint64_t x1 = std::min<uint64_t>(x0 + pieceWidth_, width_);
            bool broken = false;
            for (uint32_t plane = 0; plane < planes_; ++plane) {
                // The buffer still holds the previous piece, whose samples would otherwise show
                // wherever this one decodes short.
                std::memset(buffer_.data(), 0, buffer_.size());
                const auto size = tmsize_t(buffer_.size());
                const tmsize_t got =
                    tiled_
                        ? TIFFReadEncodedTile(
                              tiff_, TIFFComputeTile(tiff_, uint32_t(x0), uint32_t(y0), 0, uint16_t(plane)),
                              buffer_.data(), size)
                        : TIFFReadEncodedStrip(tiff_, TIFFComputeStrip(tiff_, uint32_t(y0), uint16_t(plane)),
                                               buffer_.data(), size);
                broken = broken || got < 0;
                // Only the rows shared by the piece and the request are copied: rows 100 to 127
                // for a piece at 64 when top is 100.
                const uint64_t first = std::max<uint64_t>(y0, top), last = std::min(y0 + pieceHeight_, end);
                for (uint64_t y = first; y < last; ++y) {
                    const uint8_t* in = buffer_.data() + size_t(y - y0) * rowBytes;
                    uint8_t* to = out + (size_t(y - top) * width_ + x0) * kept_;
                    if (planes_ > 1) {
                        for (uint64_t x = x0; x < x1; ++x, to += kept_)
                            to[plane] = in[x - x0];
                    } else {
                        for (uint64_t x = x0; x < x1; ++x, to += kept_, in += step)
                            std::memcpy(to, in, kept_);
                    }
                }
            }
            // Added once however many planes failed, and with its full height, even where that
            // reaches outside the requested rows.
            if (broken)
                damaged.push_back({uint32_t(x0), uint32_t(y0), uint32_t(x1 - x0),
                                   uint32_t(std::min<uint64_t>(y0 + pieceHeight_, height_) - y0)});
        }
    return true;
}

void paintPiecesGrey(const std::vector<TiffPiece>& pieces, uint32_t top, uint32_t count, uint8_t* rows,
                     size_t stride, int pixelBytes)
{
    for (const TiffPiece& piece : pieces) {
        // A piece wholly above or below these rows gives first >= last and paints nothing. Only
        // three bytes of a pixel are set, so a fourth keeps its value.
        const uint64_t first = std::max(piece.y, top);
        const uint64_t last = std::min(uint64_t(piece.y) + piece.height, uint64_t(top) + count);
        for (uint64_t y = first; y < last; ++y) {
            uint8_t* p = rows + size_t(y - top) * stride + size_t(piece.x) * size_t(pixelBytes);
            for (uint32_t x = 0; x < piece.width; ++x, p += pixelBytes)
                p[0] = p[1] = p[2] = 0x80;
        }
    }
}

} // namespace lumora::codecs
