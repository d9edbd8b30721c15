/*
 * Walks the chunks of a PNG from the signature on and collects its texts, without decoding pixels
 * or checking checksums. pngTexts() tests each length against the bytes at hand before touching
 * the data, and passes compressed values to inflateText(). Malformed input ends the walk, but
 * texts found earlier are still returned.
 */
#include "png_texts.h"

#include <zlib.h>

#include <cstdint>

namespace pelora::viewer {

namespace {

uint32_t bigEndian32(const char* p)
{
    // Plain char may be signed; unsigned bytes keep values from 0x80 up from spreading their sign
    // over the result.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (uint32_t(u[0]) << 24) | (uint32_t(u[1]) << 16) | (uint32_t(u[2]) << 8) | uint32_t(u[3]);
}

// Inflates at most MaxPngTextLength bytes; what does not inflate cleanly
// within that is dropped.
bool inflateText(const char* data, size_t size, QByteArray& out)
{
    out.resize(MaxPngTextLength);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    const size_t produced = static_cast<size_t>(out.size()) - stream.avail_out;
    inflateEnd(&stream);
    // Z_STREAM_END means that the whole stream fitted. A longer or cut-off one fails here, with
    // out left in a state the caller must ignore.
    if (result != Z_STREAM_END)
        return false;
    out.truncate(static_cast<qsizetype>(produced));
    return true;
}

} // namespace

QHash<QByteArray, QByteArray> pngTexts(const QByteArray& head)
{
    QHash<QByteArray, QByteArray> texts;
    static const char Signature[] = "\x89PNG\r\n\x1a\n";
    if (head.size() < 8 || !head.startsWith(QByteArray::fromRawData(Signature, 8)))
        return texts;
    const char* bytes = head.constData();
    const size_t size = static_cast<size_t>(head.size());
    size_t at = 8;
    // A chunk has 12 bytes around its data: length, type and checksum. at never passes size, so
    // the subtraction cannot wrap.
    while (size - at >= 12) {
        const size_t length = bigEndian32(bytes + at);
        const QByteArray type(bytes + at + 4, 4);
        // With 92 bytes left, a length up to 80 is accepted. Subtracting on the right avoids an
        // overflow in at + length.
        if (type == "IDAT" || type == "IEND" || length > size - at - 12)
            break;
        const char* data = bytes + at + 8;
        if (type == "tEXt" || type == "zTXt") {
            size_t keyEnd = 0;
            while (keyEnd < length && data[keyEnd] != '\0')
                ++keyEnd;
            if (keyEnd == 0 || keyEnd >= length)
                break;
            const QByteArray key(data, static_cast<qsizetype>(keyEnd));
            if (type == "tEXt") {
                texts.insert(key, QByteArray(data + keyEnd + 1, static_cast<qsizetype>(length - keyEnd - 1)));
            } else {
                // A compression method byte (0, deflate) and the stream.
                if (keyEnd + 2 > length || data[keyEnd + 1] != 0)
                    break;
                QByteArray value;
                // A value that does not inflate is skipped, and the walk goes on.
                if (inflateText(data + keyEnd + 2, length - keyEnd - 2, value))
                    texts.insert(key, value);
            }
        }
        at += 12 + length;
    }
    return texts;
}

} // namespace pelora::viewer
