// Buffers the coders hand to their callers. They are allocated with malloc and
// released with free so that the delete exports can free what the coders
// made without knowing which coder made it, and so that a failed allocation
// is a null pointer the coder reports instead of an exception.
#ifndef TESSEL_CODEC_OWNED_BYTES_H
#define TESSEL_CODEC_OWNED_BYTES_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace tessel::codec {

struct FreeBytes {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
};
using OwnedBytes = std::unique_ptr<uint8_t, FreeBytes>;

// Where the coders take their memory from. Tests substitute an allocator that
// fails to prove the out-of-memory results; everything else uses malloc.
using AllocateFn = void* (*)(std::size_t size);

inline OwnedBytes allocateBytes(AllocateFn allocate, std::size_t size)
{
    // malloc(0) may legally return null; the coders never ask for 0 bytes,
    // but one byte keeps the null-means-failure rule unambiguous.
    return OwnedBytes(static_cast<uint8_t*>(allocate(size == 0 ? 1 : size)));
}

// The outcome of a coder call, turned into the export's result code by the
// export wrapper.
enum class CodecStatus {
    Ok,
    BadArgument, // null pointers, zero sizes, unknown window code
    NotSmaller,  // the coded form would not be smaller than the source
    NoMemory,    // an allocation failed
    Damaged,     // the coded data ended or contradicted itself before the output was complete
};

struct CodedBytes {
    CodecStatus status = CodecStatus::BadArgument;
    OwnedBytes bytes;
    uint32_t size = 0;
};

} // namespace tessel::codec

#endif
