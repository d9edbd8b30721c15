#include "load/sampled_pixels.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "load/load_budget.h"

namespace lumora {

namespace {

// The sorted distinct values of first and first + 1 over every first.
std::vector<int32_t> pairsRead(int32_t count, int32_t limit, int32_t (StreamedCopy::*first)(int32_t) const,
                               const StreamedCopy& copy)
{
    std::vector<int32_t> read;
    read.reserve(size_t(count) * 2);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t at = (copy.*first)(i);
        for (const int32_t v : {at, at + 1})
            if (v >= 0 && v < limit && (read.empty() || read.back() < v))
                read.push_back(v);
    }
    // A copy's rows and columns read rising positions; sorting keeps any
    // other order correct.
    std::sort(read.begin(), read.end());
    read.erase(std::unique(read.begin(), read.end()), read.end());
    return read;
}

} // namespace

SampledPixels::SampledPixels(int32_t height, std::vector<int32_t> rows, std::vector<int32_t> columns)
    : height_(height), rows_(std::move(rows)), columns_(std::move(columns))
{
    pixels_.resize(rows_.size() * columns_.size() * 3);
}

std::unique_ptr<SampledPixels> SampledPixels::plan(const StreamedCopy& copy, int32_t width, int32_t height)
{
    auto rows = pairsRead(copy.gridRows(), height, &StreamedCopy::firstSourceRow, copy);
    auto columns = pairsRead(copy.gridColumns(), width, &StreamedCopy::firstSourceColumn, copy);
    const uint64_t bytes = uint64_t(rows.size()) * uint64_t(columns.size()) * 3;
    // Half of the budget: the reduced copy and its ring hold the rest.
    if (!withinBudget(uint64_t(rows.size()) * uint64_t(columns.size()), bytes * 2))
        return nullptr;
    try {
        return std::unique_ptr<SampledPixels>(new SampledPixels(height, std::move(rows), std::move(columns)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int32_t SampledPixels::slotOf(int32_t y) const
{
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), y);
    return at != rows_.end() && *at == y ? int32_t(at - rows_.begin()) : -1;
}

bool SampledPixels::wantsRow(int32_t y) const
{
    return slotOf(y) >= 0;
}

void SampledPixels::passRow(int32_t y, int32_t x0, int32_t step, const uint8_t* bgr, int32_t count)
{
    const int32_t slot = slotOf(y);
    if (slot < 0 || step < 1)
        return;
    uint8_t* out = pixels_.data() + size_t(slot) * columns_.size() * 3;
    // The pass holds columns x0, x0 + step, ...: the columns read that it
    // holds, in rising order.
    for (size_t c = 0; c < columns_.size(); ++c) {
        const int32_t x = columns_[c];
        if (x < x0 || (x - x0) % step != 0)
            continue;
        const int32_t k = (x - x0) / step;
        if (k >= count)
            break;
        std::memcpy(out + c * 3, bgr + size_t(k) * 3, 3);
    }
}

codecs::JpegRows SampledPixels::replay(codecs::JpegRowSink& sink) const
{
    uint8_t* out[codecs::JpegRowSink::MaxRows];
    size_t next = 0; // the next gathered row to hand over
    int32_t y = 0;
    while (next < rows_.size()) {
        // Rows nobody reads are passed over: saying they are in lets the
        // copy move on to the rows that are.
        if (y < rows_[next]) {
            y = rows_[next];
            sink.publish(y);
        }
        const int32_t n = sink.reserve(y, out);
        if (n <= 0)
            return codecs::JpegRows::Stopped;
        for (int32_t i = 0; i < n && next < rows_.size(); ++i) {
            if (rows_[next] != y + i)
                continue;
            const uint8_t* in = pixels_.data() + next * columns_.size() * 3;
            for (size_t c = 0; c < columns_.size(); ++c)
                std::memcpy(out[i] + size_t(columns_[c]) * 3, in + c * 3, 3);
            ++next;
        }
        y += n;
        sink.publish(std::min(y, height_));
    }
    sink.publish(height_);
    return codecs::JpegRows::Decoded;
}

codecs::JpegRows decodeInterlacedPngRows(codecs::Bytes bytes, int32_t width, int32_t height,
                                         const StreamedCopy& copy, codecs::JpegRowSink& sink)
{
    const auto samples = SampledPixels::plan(copy, width, height);
    if (!samples)
        return codecs::JpegRows::Failed;
    const codecs::JpegRows decoded = codecs::decodePngPasses(bytes, *samples);
    return decoded == codecs::JpegRows::Decoded ? samples->replay(sink) : decoded;
}

} // namespace lumora
