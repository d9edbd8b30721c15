// The source pixels a reduced copy reads, gathered from a decoder that hands
// them over in an order of its own (the seven passes of an interlaced PNG)
// and then given to the copy's rows in order. A bilinear reduction reads two
// rows for each of its rows and two columns for each of its columns, so
// what is held grows with the reduced copy, not with the picture: about four
// times the reduced copy's pixels, at most the picture's own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "codecs/codec_table.h"
#include "geometry/geometry.h"

namespace lumora {

class SampledPixels final : public codecs::PngPassSink {
public:
    // Null when the gathered pixels would take more than half of the load
    // budget.
    static std::unique_ptr<SampledPixels> plan(const StreamedCopy& copy, int32_t width, int32_t height);

    bool wantsRow(int32_t y) const override;
    void passRow(int32_t y, int32_t x0, int32_t step, const uint8_t* bgr, int32_t count) override;

    // The gathered rows into the sink, from the top: each row the copy reads
    // with its pixels in their columns (the other columns as the sink had
    // them), the rows it does not read passed over. Stopped when the sink
    // stops it.
    codecs::JpegRows replay(codecs::JpegRowSink& sink) const;

private:
    SampledPixels(int32_t height, std::vector<int32_t> rows, std::vector<int32_t> columns);
    // The slot of source row y among the rows read, or -1.
    int32_t slotOf(int32_t y) const;

    int32_t height_;
    std::vector<int32_t> rows_, columns_; // the source rows and columns read, rising
    std::vector<uint8_t> pixels_;         // rows_ x columns_ pixels of blue, green, red
};

// An interlaced PNG reduced into the copy: its passes gathered, then handed
// to the sink row by row as a non-interlaced file's would be. Failed when
// the file does not decode or the gathered pixels would pass the budget.
codecs::JpegRows decodeInterlacedPngRows(codecs::Bytes bytes, int32_t width, int32_t height,
                                         const StreamedCopy& copy, codecs::JpegRowSink& sink);

} // namespace lumora
