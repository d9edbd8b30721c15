// The codec table: every file format the library reads or writes, in the order
// the filter texts list them (BMP, JPEG, GIF, TIFF, PNG, WebP, HEIF,
// JPEG XL, camera raw). Each
// entry recognises its own signature; decoding tries the strong signatures
// first and the two-byte bitmap signature last.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "model/picture.h"

namespace lumora::codecs {

using Bytes = std::span<const uint8_t>;
using SniffFn = bool (*)(Bytes bytes);
// nullptr for anything the decoder cannot turn into a picture. Never throws.
using DecodeFn = std::unique_ptr<Picture> (*)(Bytes bytes);
// LUM_OK, or LUM_ERROR_ENCODER when the file could not be written.
using EncodeFn = int32_t (*)(const Picture& picture, const char* path, int32_t quality);

struct Codec {
    const char* description; // "JPEG"
    const char* patterns;    // "*.JPG;*.JPEG;*.JPE;*.JFIF"
    SniffFn sniff;
    DecodeFn decode; // null: no decoder
    EncodeFn encode; // null: no encoder
    int sniffRank;   // lower is tried first
};

std::span<const Codec> codecTable();

// The first encoder of the table one of whose patterns ends in the extension
// (".jpg"; compared without regard to case), or nullptr.
const Codec* encoderForExtension(std::string_view extension);

// "desc (patterns)|patterns|" for every decoder or every encoder.
std::string filterText(bool encoders);

// Decoding through the table.
std::unique_ptr<Picture> decode(Bytes bytes);

// The per-format entry points.
bool sniffBmp(Bytes bytes);
std::unique_ptr<Picture> decodeBmp(Bytes bytes);
int32_t encodeBmp(const Picture& picture, const char* path, int32_t quality);
bool sniffJpeg(Bytes bytes);
std::unique_ptr<Picture> decodeJpeg(Bytes bytes);
int32_t encodeJpeg(const Picture& picture, const char* path, int32_t quality);
// A file that decodeJpeg refuses because it ends early, decoded for what it
// holds: the rows its data reached, the rest grey. Null for any other file.
std::unique_ptr<Picture> decodeJpegCut(Bytes bytes);

// A colour JPEG decoded row by row, for a reader that uses each row as it
// comes and keeps only a few (the reduced load). reserve() gives the places
// for rows y, y + 1, ... (at most MaxRows, at least one; 0 stops the decode)
// and may wait until the reader has room; publish() says that rows 0 to
// count - 1 now hold their pixels.
class JpegRowSink {
public:
    static constexpr int32_t MaxRows = 16;
    virtual int32_t reserve(int32_t y, uint8_t** rows) = 0;
    virtual void publish(int32_t count) = 0;

protected:
    ~JpegRowSink() = default;
};
// The size of a JPEG that decodeJpeg turns into a 24-bit picture; false for
// greyscale and CMYK files and for anything whose header TurboJPEG refuses.
bool jpegColourSize(Bytes bytes, int32_t& width, int32_t& height);
// Whether decoding the file, with pictureBytes of pictures made from it, stays
// within the load budget, and whether its declared size can come from its
// bytes at all. Every JPEG decode asks this before it allocates anything.
bool jpegAffordable(Bytes bytes, uint64_t pictureBytes);
// Decodes such a file (of that size) into the sink: the rows decodeJpeg
// would give, in order. Decoded: every row is in; Failed: decodeJpeg fails on
// the file too; Stopped: the sink stopped it; Undecided: a damaged file on
// which only the whole decode tells what decodeJpeg gives.
enum class JpegRows { Decoded, Failed, Stopped, Undecided };
// From firstRow on, the rows before it are skipped (their data is read but
// not turned into pixels): rows firstRow, firstRow + 1, ... reach the sink.
JpegRows decodeJpegRows(Bytes bytes, int32_t width, int32_t height, JpegRowSink& sink, int32_t firstRow = 0);
// A single-scan (baseline or extended sequential) file, where skipping rows
// costs only their entropy decoding.
bool jpegIsBaseline(Bytes bytes);
// From this size up a colour decode is shared by two threads. A one-thread
// reduced load of a 2-megapixel file took 1.6 times its decode alone even
// with a blender beside it: the decoder lost time to the other processor
// reading the ring rows it writes. Two parts, each blending its own rows,
// share nothing, and took the step to a picture of that size from about
// 2.1 to 1.45 times the decode alone on two processors. Below a megapixel a
// decode is short enough that waking the helper is a good part of it.
constexpr int64_t kTwoPartFromPixels = 1'000'000;
// Whether a second thread should share a decode: two processors are usable
// and the caller does not run at a lowered priority (background work, such
// as decoding ahead, is left to one processor).
bool secondDecoderWanted();
// The share of the rows the top part takes when two threads decode a file:
// the bottom part also reads (without decoding) the data of the rows above
// it, so it takes fewer. Entropy decoding costs about 6.5 times as much per
// compressed byte as the rest of the decode per pixel (measured on camera
// files and plain pictures).
double jpegTopShare(size_t fileBytes, int64_t pixels);
// A baseline colour file decoded by two threads at once, the top rows and the
// bottom ones, split at share of the height (0: jpegTopShare); the same
// picture decodeJpeg gives. Null when TurboJPEG's whole decode must judge the
// file (any damage) and for any other kind of file.
std::unique_ptr<Picture> decodeJpegInTwoParts(Bytes bytes, double share = 0.0);
// A colour file decoded whole and turned upright as Exif orientation 2 to 8
// says while its rows come in (by two threads where decodeJpeg would use
// two), without a second picture of its size. Null where the row decode
// cannot judge the file; decodeJpeg and a turn then do it.
std::unique_ptr<Picture> decodeJpegUpright(Bytes bytes, int32_t orientation);
bool sniffPng(Bytes bytes);
// The size of a PNG as its header declares it, and whether it is interlaced
// (Adam7).
bool pngRowsSize(Bytes bytes, int32_t& width, int32_t& height, bool* interlaced = nullptr);
// A non-interlaced file's rows as 24-bit blue, green, red (alpha left out)
// into the sink, for a picture too large to be held whole. Failed after
// some rows were published: the file breaks there (so for decodeTiffRows).
JpegRows decodePngRows(Bytes bytes, JpegRowSink& sink);
// The pixels of an interlaced file as its seven passes bring them, for a
// reader that keeps only the few it uses: every row of every pass is
// decoded (the next pass depends on it), and the rows the reader wants are
// handed over as 24-bit blue, green, red (alpha left out).
class PngPassSink {
public:
    virtual bool wantsRow(int32_t y) const = 0;
    // Row y's pixels at columns x0, x0 + step, ... (count of them).
    virtual void passRow(int32_t y, int32_t x0, int32_t step, const uint8_t* bgr, int32_t count) = 0;

protected:
    ~PngPassSink() = default;
};
// Decoded: every pass is in; Failed: the file does not decode (a file cut
// short included: its last passes are missing from every row).
JpegRows decodePngPasses(Bytes bytes, PngPassSink& sink);
std::unique_ptr<Picture> decodePng(Bytes bytes);
int32_t encodePng(const Picture& picture, const char* path, int32_t quality);
// A non-interlaced file that decodePng refuses because its data ends or
// breaks after some rows, decoded for those rows (the rest grey). Null for
// any other file.
std::unique_ptr<Picture> decodePngCut(Bytes bytes);
bool sniffGif(Bytes bytes);
std::unique_ptr<Picture> decodeGif(Bytes bytes);
int32_t encodeGif(const Picture& picture, const char* path, int32_t quality);
// A file whose first frame's data ends after some rows, decoded for those
// rows (the rest background). Null for any other file.
std::unique_ptr<Picture> decodeGifCut(Bytes bytes);
bool sniffTiff(Bytes bytes);
// The size of a TIFF that can be read row by row (8-bit strips of RGB, grey
// or a palette; tiles, 16-bit samples and whatever else libtiff's general
// reader takes, a band of rows at a time within the load budget) and the
// depth its whole decode is budgeted at; false for any other kind.
bool tiffRowsSize(Bytes bytes, int32_t& width, int32_t& height, int32_t& wholeDepth);
// Such a file's rows as 24-bit blue, green, red (alpha left out) into the
// sink, for a picture too large to be held whole: the colours of its whole
// decode. Failed after some rows: the file breaks there; after every row:
// a strip or tile in it did not decode and is grey.
JpegRows decodeTiffRows(Bytes bytes, JpegRowSink& sink);
// Such a file that decodeTiff refuses because a strip or tile in it does not
// decode, decoded for what it holds as 24-bit rows: the pieces that failed
// grey, or, where the rows break, the rest grey. Null for any other file.
std::unique_ptr<Picture> decodeTiffCut(Bytes bytes);
std::unique_ptr<Picture> decodeTiff(Bytes bytes);
int32_t encodeTiff(const Picture& picture, const char* path, int32_t quality);
bool sniffWebp(Bytes bytes);
std::unique_ptr<Picture> decodeWebp(Bytes bytes);
int32_t encodeWebp(const Picture& picture, const char* path, int32_t quality);
bool sniffHeif(Bytes bytes);
std::unique_ptr<Picture> decodeHeif(Bytes bytes);

// Helpers the codecs share.
// A grey ramp palette (entry i = i, i, i) for 8-bit greyscale pictures.
void setGreyPalette(Picture& picture);
// Writes bytes to path in one go (O_TRUNC). False on any failure.
bool writeWholeFile(const char* path, std::span<const uint8_t> bytes);
// Unpacks 2-bit indices (most significant first) to 4-bit ones for a row of width pixels.
void expandTwoBitRow(const uint8_t* source, uint8_t* destination, int32_t width);
// Rows of blue, green, red (3 bytes) or blue, green, red, alpha (4 bytes) for
// encoders that want one of those: expands palettes and 16-bit pixels.
void rowAsBgr(const Picture& picture, int32_t y, uint8_t* out);
void rowAsBgra(const Picture& picture, int32_t y, uint8_t* out);

} // namespace lumora::codecs
