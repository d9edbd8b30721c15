/*
 * Turns raw file figures into display text and scales histogram counts for drawing, with plain
 * functions that hold no state between calls.
 */
#include "file_info.h"

#include <algorithm>

namespace pelora::viewer {

QString groupDigits(int64_t bytes)
{
    const QString digits = QString::number(bytes);
    QString out;
    // The first group takes what is left over after groups of three: 7 digits start with 1, while
    // 6 start with 3, so no comma leads the text.
    const qsizetype first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out += digits.left(first);
    for (qsizetype i = first; i < digits.size(); i += 3)
        out += u',' + digits.mid(i, 3);
    return out;
}

SizeUnit sizeUnit(int64_t bytes)
{
    constexpr int64_t K = 1024;
    if (bytes < K)
        return {1, 1.0};
    if (bytes < K * K)
        return {2, 1024.0};
    if (bytes < K * K * K)
        return {3, 1048576.0};
    if (bytes < K * K * K * K)
        return {4, 1073741824.0};
    return {5, 1099511627776.0};
}

QString attributeLetters(uint32_t attributes)
{
    // The table order is the output order: 0x21 gives "A___R_".
    static constexpr struct {
        char letter;
        uint32_t bit;
    } Letters[] = {{'A', 0x20}, {'C', 0x800}, {'E', 0x4000}, {'H', 0x2}, {'R', 0x1}, {'S', 0x4}};
    QString out;
    for (const auto& l : Letters)
        out += (attributes & l.bit) != 0 ? QChar(l.letter) : QChar(u'_');
    return out;
}

void scaleHistogram(LumHistogram& histogram)
{
    uint32_t* channels[6] = {histogram.red,       histogram.green, histogram.blue,
                             histogram.luminance, histogram.hue,   histogram.chroma};
    for (int c = 0; c < 6; ++c) {
        // The channel order above must match peakCount. An empty channel is skipped, as its peak
        // would divide by zero; with a peak of 300, a count of 150 becomes 30.
        const uint64_t peak = histogram.peakCount[c];
        if (peak == 0)
            continue;
        // Counts of a large picture times 60 outgrow 32 bits.
        for (int v = 0; v < 256; ++v)
            channels[c][v] = static_cast<uint32_t>(uint64_t{channels[c][v]} * 60 / peak);
    }
}

} // namespace pelora::viewer
