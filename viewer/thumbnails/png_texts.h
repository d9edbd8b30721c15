// The text chunks at the head of a PNG file (tEXt, and zTXt inflated), read
// without decoding its pixels: the thumbnail cache checks which picture and
// which version of it an entry was made from this way, thousands of entries
// at a time.
#pragma once

#include <QByteArray>
#include <QHash>

namespace pelora::viewer {

// The texts of the chunks before the first IDAT in head (the first bytes of
// a file), key to value. Stops at the first chunk that is cut off or
// malformed; empty when head is not a PNG. A compressed text is taken only
// up to MaxTextLength bytes.
constexpr int MaxPngTextLength = 4096;
QHash<QByteArray, QByteArray> pngTexts(const QByteArray& head);

} // namespace pelora::viewer
