// Services of the picture lifecycle that operations build on: decoding and
// encoding through the codec table, bitmap files, temporary files and plain
// copies. All of them are free of hidden state and safe to call from any
// operation.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "codecs/codec_table.h"
#include "lumora.h"
#include "model/history.h"
#include "model/picture.h"

namespace lumora {

// The bytes of a regular file no larger than any picture we would accept;
// empty for anything else (a FIFO named like a picture does not stall).
std::optional<std::vector<uint8_t>> readWholeFile(const char* path);

// Decodes a file or bytes through the codec table (strong signatures first).
// nullptr for anything unreadable, unknown, damaged or too large.
std::unique_ptr<Picture> decodeFile(const char* path);
std::unique_ptr<Picture> decodeBytes(std::span<const uint8_t> bytes);

// The reduced load on bytes: the picture reduced by the scale reduction
// chooses, or whole when it says 0 (or there is no reduction); info receives the picture's size and depth
// once they are known, and the scale. nullptr when the bytes do not decode or
// the reduced copy cannot be made.
// How a baseline colour JPEG is split between two decoding threads: from
// splitFromPixels up, with the top part's share of the rows (0: worked out
// from the file's bytes per pixel). Tests force the split on small files.
struct ReducedLoadTuning {
    int64_t splitFromPixels = codecs::kTwoPartFromPixels;
    double topShare = 0.0;
};
// orientation: the Exif orientation the caller turns the result by; a JPEG
// kept whole is turned while it decodes, and a reduced copy made while the
// rows arrive is blended into its upright place; info.orientation then says
// so.
std::unique_ptr<Picture> decodeReducedBytes(std::span<const uint8_t> bytes, LumReductionFn reduction,
                                            uint64_t user, LumLoadInfo& info,
                                            const ReducedLoadTuning& tuning = {}, int32_t orientation = 1);

// A whole bitmap file (14-byte file header, 40-byte info header, palette,
// bottom-up rows) of the picture; 32-bit pictures keep their fourth byte.
std::vector<uint8_t> encodeBitmapFile(const Picture& picture);
// Writes encodeBitmapFile to path. LUM_OK, LUM_ERROR_ENCODER when writing fails.
int32_t saveBitmapFile(const Picture& picture, const char* path);

// Creates a new empty file with the prefix "TR4" in the temporary folder
// ($TMPDIR, else /tmp) and returns its path.
std::optional<std::string> createTemporaryFile();

// Writes a packed bitmap (40-byte info header, colour table, pixels) as a
// bitmap file. Rewrites the block's size-of-image field for uncompressed
// blocks. False for any other header size or a failed write.
bool writePackedBitmapFile(void* packedBitmap, const char* path);

// Loads path into a new handle as lumLoadImage does, recording firstState in
// a new history. nullptr on failure, nothing left behind.
LumHandle* handleFromFile(uint32_t flags, const char* path, UndoAction firstState);

// A picture of the same size, depth, palette and alpha flag with the same
// pixels. nullptr when memory is short.
std::unique_ptr<Picture> clonePicture(const Picture& picture);

} // namespace lumora
