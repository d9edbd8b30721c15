// Capture of the preview picture described by IFD1. A JPEG preview is kept as
// the bytes that lie in the file; an uncompressed one becomes a small
// self-contained TIFF file, assembled from IFD1's numeric entries and its
// strips in the source file's byte order.
#pragma once

#include "elements.h"
#include "entry_set.h"
#include "tiff_bytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kestra {

class ThumbnailCapture {
public:
    static constexpr size_t kAssemblySize = 65536;

    // Called at the start of IFD1 with its entry count.
    void start(bool enabled, uint32_t directoryOffset, uint16_t byteOrder, uint16_t entryCount);
    bool active() const { return enabled_; }

    // Hands one IFD1 entry over; 0, or KES_THUMBNAIL_LISTS.
    int32_t addEntry(uint16_t tag, uint16_t type, uint32_t count, const Elements& elements);

    bool ready() const { return enabled_ && haveOffsets_ && haveByteCounts_; }

    // Reads the preview's bytes into `out`: 0, KES_THUMBNAIL_TRUNCATED for a
    // JPEG preview the file holds only in part, KES_NO_MEMORY for one larger
    // than the parse may keep.
    int32_t finish(const TiffBytes& data, Thumbnail& out);

private:
    void copyEntry(uint16_t tag, uint16_t type, uint32_t count, const Elements& elements);
    int32_t readCompressed(const TiffBytes& data, Thumbnail& out);
    int32_t assembleUncompressed(const TiffBytes& data, Thumbnail& out);

    bool enabled_ = false;
    bool bigEndian_ = false;
    uint16_t byteOrder_ = 0;
    uint32_t directoryOffset_ = 0;
    uint32_t compression_ = 0;
    std::vector<uint32_t> offsets_;
    uint16_t offsetsType_ = 0;
    std::vector<uint32_t> byteCounts_;
    bool haveOffsets_ = false;
    bool haveByteCounts_ = false;
    // Where the strip offsets were copied; none when that entry did not fit.
    std::optional<size_t> offsetsPosition_;
    std::vector<uint8_t> assembly_;
    uint16_t entryCount_ = 0;
    size_t entryPosition_ = 10;
    size_t dataPosition_ = 14;
};

} // namespace kestra
