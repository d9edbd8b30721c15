// A row sink that decodes straight into a picture held whole, rows up to
// last - 1, and remembers how many rows came in.
#pragma once

#include <algorithm>
#include <cstdint>

#include "codecs/codec_table.h"
#include "model/picture.h"

namespace lumora::codecs {

class PictureRows final : public JpegRowSink {
public:
    PictureRows(Picture& picture, int32_t last) : picture_(picture), last_(last) {}
    int32_t reserve(int32_t y, uint8_t** rows) override
    {
        const int32_t n = std::min(MaxRows, last_ - y);
        for (int32_t i = 0; i < n; ++i)
            rows[i] = picture_.row(y + i);
        return std::max(n, 0);
    }
    void publish(int32_t count) override { rowsIn_ = count; }
    int32_t rowsIn() const { return rowsIn_; }

private:
    Picture& picture_;
    const int32_t last_;
    int32_t rowsIn_ = 0;
};

} // namespace lumora::codecs
