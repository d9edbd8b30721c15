// Exports of the three coders. The records belong to the caller; the coded
// bytes hung on them were allocated with malloc and are freed by the delete
// exports.
#include "export_guard.h"
#include "huffman_pack.h"
#include "lz_pack.h"
#include "tessel.h"
#include "weyl_code.h"

#include <cstdlib>
#include <span>

using tessel::codec::CodecStatus;

namespace {

// Statuses other than Ok and NoMemory fold into TES_ERROR, so a source that would not shrink looks
// the same to the caller as a bad argument.
int32_t lzResult(CodecStatus status)
{
    switch (status) {
    case CodecStatus::Ok:
        return TES_OK;
    case CodecStatus::NoMemory:
        return TES_LZ_NO_MEMORY;
    default:
        return TES_ERROR;
    }
}

// Kept apart from lzResult because running out of memory has its own code for each coder.
int32_t huffmanResult(CodecStatus status)
{
    switch (status) {
    case CodecStatus::Ok:
        return TES_OK;
    case CodecStatus::NoMemory:
        return TES_HUFFMAN_NO_MEMORY;
    default:
        return TES_ERROR;
    }
}

// A plain cast would wrap: a size of 2^32 + 5 would come out as 5 and seem to fit a small buffer.
// Clamped, it stays the largest possible value.
uint32_t saturate(uint64_t value)
{
    return value > UINT32_MAX ? UINT32_MAX : uint32_t(value);
}

} // namespace

PELORA_EXPORT int32_t tesCompress(const void* source, TesCmpPack* pack)
{
    return tessel::guarded<int32_t>(TES_LZ_NO_MEMORY, [&] {
        // sourceSize and mode are inputs here: the caller fills them in before the call, and
        // source must hold sourceSize bytes.
        if (source == nullptr || pack == nullptr || pack->sourceSize == 0) {
            return int32_t(TES_ERROR);
        }
        tessel::codec::CodedBytes coded = tessel::codec::lzCompress(
            std::span(static_cast<const uint8_t*>(source), pack->sourceSize), pack->mode);
        // The record changes only on success. release() hands the buffer over to it, and an
        // earlier data pointer is overwritten without being freed, so a record in use goes through
        // tesDeleteCmpPack first.
        if (coded.status == CodecStatus::Ok) {
            pack->data = coded.bytes.release();
            pack->packedSize = coded.size;
        }
        return lzResult(coded.status);
    });
}

PELORA_EXPORT int32_t tesExpand(TesCmpPack* pack, void* destination)
{
    return tessel::guarded<int32_t>(TES_ERROR, [&] {
        if (pack == nullptr || destination == nullptr || pack->data == nullptr) {
            return int32_t(TES_ERROR);
        }
        // The record must still carry the mode and sourceSize it was packed with; destination
        // needs room for sourceSize bytes.
        return lzResult(
            tessel::codec::lzExpand(std::span<const uint8_t>(pack->data, pack->packedSize), pack->mode,
                                    std::span(static_cast<uint8_t*>(destination), pack->sourceSize)));
    });
}

PELORA_EXPORT void tesDeleteCmpPack(TesCmpPack* pack)
{
    tessel::guardedVoid([&] {
        if (pack == nullptr) {
            return;
        }
        std::free(pack->data);
        // Cleared so that a second delete of the same record frees null, which does nothing. mode
        // is left as it was.
        pack->data = nullptr;
        pack->sourceSize = 0;
        pack->packedSize = 0;
    });
}

PELORA_EXPORT int32_t tesEncodeByHuffman(const void* source, TesCmpPackHuffman* pack)
{
    return tessel::guarded<int32_t>(TES_HUFFMAN_NO_MEMORY, [&] {
        if (source == nullptr || pack == nullptr || pack->sourceSize == 0) {
            return int32_t(TES_ERROR);
        }
        tessel::codec::HuffmanPack coded =
            tessel::codec::huffmanEncode(std::span(static_cast<const uint8_t*>(source), pack->sourceSize));
        // huffmanEncode reports Ok only once both buffers exist, so the record gets data and table
        // together or neither. A one-byte source still needs one coded byte, is not smaller, and
        // ends as TES_ERROR.
        if (coded.status == CodecStatus::Ok) {
            pack->data = coded.data.bytes.release();
            pack->packedSize = coded.data.size;
            pack->table = coded.table.bytes.release();
            pack->tableSize = coded.table.size;
        }
        return huffmanResult(coded.status);
    });
}

PELORA_EXPORT int32_t tesDecodeByHuffman(TesCmpPackHuffman* pack, void* destination)
{
    return tessel::guarded<int32_t>(TES_ERROR, [&] {
        if (pack == nullptr || destination == nullptr) {
            return int32_t(TES_ERROR);
        }
        // A null data or table becomes an empty span whatever its recorded size, and huffmanDecode
        // answers that with BadArgument, as it does a sourceSize of 0.
        return huffmanResult(tessel::codec::huffmanDecode(
            std::span<const uint8_t>(pack->data, pack->data ? pack->packedSize : 0),
            std::span<const uint8_t>(pack->table, pack->table ? pack->tableSize : 0),
            std::span(static_cast<uint8_t*>(destination), pack->sourceSize)));
    });
}

PELORA_EXPORT void tesDeleteCmpPackHuffman(TesCmpPackHuffman* pack)
{
    tessel::guardedVoid([&] {
        if (pack == nullptr) {
            return;
        }
        // Data and table are separate allocations, each freed on its own; free accepts null for
        // either.
        std::free(pack->data);
        std::free(pack->table);
        pack->data = nullptr;
        pack->table = nullptr;
        pack->sourceSize = 0;
        pack->packedSize = 0;
        pack->tableSize = 0;
    });
}

PELORA_EXPORT uint32_t tesEncodeByWeyl(const uint32_t* values, uint8_t* destination, uint32_t count,
                                       uint32_t capacity)
{
    return tessel::guarded<uint32_t>(0, [&] {
        if (values == nullptr || destination == nullptr || count == 0) {
            return uint32_t(0);
        }
        // The result is the size the whole code needs, which can exceed capacity; the caller
        // compares the two to learn whether the code was cut.
        return saturate(tessel::codec::weylEncode(std::span(values, count), destination, capacity));
    });
}

PELORA_EXPORT uint32_t tesDecodeByWeyl(const uint8_t* source, uint32_t* values, uint32_t count)
{
    return tessel::guarded<uint32_t>(0, [&] {
        if (source == nullptr || values == nullptr || count == 0) {
            return uint32_t(0);
        }
        // The caller passes no length: the source is taken to hold the codes
        // of count values, and the reader stops at the longest such code.
        const std::span<const uint8_t> bounded(source, std::size_t(tessel::codec::weylLongestCode(count)));
        // The result is the number of values decoded; huffmanDecode treats fewer than it asked for
        // as damage.
        return uint32_t(tessel::codec::weylDecode(bounded, std::span(values, count)));
    });
}
