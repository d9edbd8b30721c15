// Lempel-Ziv packs: a binary-tree LZSS coder over a ring buffer, with an
// optional byte-delta filter for smooth data such as pixel rows.
#ifndef TESSEL_CODEC_LZ_PACK_H
#define TESSEL_CODEC_LZ_PACK_H

#include "owned_bytes.h"

#include <cstdint>
#include <span>

namespace tessel::codec {

// How many threads search the dictionary: Automatic takes two for sources of
// 16 windows or more (256 KiB in window code 4) when two processors are
// usable. The coded bytes are the same whichever is chosen.
enum class LzThreads { Automatic, One, Two };

// Codes source with the window and filter of mode. NotSmaller when the coded
// form would take sourceSize - 1 bytes or more (so a 1-byte source never
// compresses); NoMemory when the work buffer, the dictionary or the final
// buffer cannot be had. On success bytes holds exactly size coded bytes.
CodedBytes lzCompress(std::span<const uint8_t> source, uint32_t mode, AllocateFn allocate = &std::malloc,
                      LzThreads threads = LzThreads::Automatic);

// Expands coded into destination (whose size is the source size). Damaged
// when the coded bytes end before the destination is full; BadArgument for
// empty spans or an unknown window code. Never reads outside coded nor writes
// outside destination, whatever the bytes hold.
CodecStatus lzExpand(std::span<const uint8_t> coded, uint32_t mode, std::span<uint8_t> destination);

} // namespace tessel::codec

#endif
