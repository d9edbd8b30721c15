/*
 * Turns a value's file bytes into what the formatters read: numeric types become host-order words,
 * every other type stays a run of bytes. Bytes that were not placed read as zero, so the result
 * has its full length even when the file was short.
 */
#include "elements.h"

#include "byte_order.h"
#include "field_types.h"

#include <algorithm>

namespace kestra {

namespace {
// Enough elements to fill any text: the shortest list item ("0, ") has
// three characters, so 21,846 of them pass 65,535.
constexpr uint32_t kMaxElements = 21846;

void convertWords(Elements& out, std::span<const uint8_t> placed, size_t slots, uint32_t width,
                  bool bigEndian)
{
    out.words.assign(slots, 0);
    // Only whole elements are converted. Four SHORT slots with 5 placed bytes get two words from
    // the file, and the other two stay 0.
    size_t whole = placed.size() / width;
    size_t n = std::min(slots, whole);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = placed.data() + i * width;
        out.words[i] = width == 2 ? load16(p, bigEndian) : load32(p, bigEndian);
    }
}
} // namespace

Elements toElements(bool bigEndian, uint16_t type, uint32_t count, std::span<const uint8_t> placed,
                    uint32_t rawSize)
{
    Elements out;
    switch (type) {
    case kShort:
        convertWords(out, placed, std::min(count, kMaxElements), 2, bigEndian);
        break;
    case kLong:
    case kSLong:
        convertWords(out, placed, std::min(count, kMaxElements), 4, bigEndian);
        break;
    case kRational:
    case kSRational:
        // Two words per element, so the cap leaves at most 43,692 words.
        convertWords(out, placed, size_t{std::min(count, kMaxElements)} * 2, 4, bigEndian);
        break;
    default: {
        size_t n = std::min<size_t>(count, rawSize);
        if (n <= placed.size()) {
            out.bytes = {reinterpret_cast<const char*>(placed.data()), n};
        } else {
            // A view cannot run past the placed bytes, so a short value is copied and filled up
            // with NULs.
            out.padded.assign(n, '\0');
            std::copy_n(placed.begin(), placed.size(), out.padded.begin());
            out.bytes = {out.padded.data(), n};
        }
        break;
    }
    }
    return out;
}

} // namespace kestra
