#include "codecs/tiff_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace lumora::codecs {

namespace {

tmsize_t readBytes(thandle_t h, void* out, tmsize_t length)
{
    auto* f = static_cast<TiffMemoryFile*>(h);
    if (length < 0 || f->position >= f->bytes.size())
        return 0;
    const size_t n = std::min<size_t>(size_t(length), f->bytes.size() - f->position);
    std::memcpy(out, f->bytes.data() + f->position, n);
    f->position += n;
    return tmsize_t(n);
}
tmsize_t writeNothing(thandle_t, void*, tmsize_t)
{
    return 0;
}
toff_t seekBytes(thandle_t h, toff_t offset, int whence)
{
    auto* f = static_cast<TiffMemoryFile*>(h);
    const toff_t base = whence == SEEK_CUR ? f->position : whence == SEEK_END ? f->bytes.size() : 0;
    // Seeking past the end is allowed (reads there return nothing).
    if (offset > ~toff_t(0) - base)
        return toff_t(-1);
    f->position = base + offset;
    return f->position;
}
int closeNothing(thandle_t)
{
    return 0;
}
toff_t sizeOfBytes(thandle_t h)
{
    return static_cast<TiffMemoryFile*>(h)->bytes.size();
}
// The bytes handed to libtiff as a mapped file. Besides sparing a copy of
// every strip and tile, this keeps libtiff 4.5 off a faulty check on its
// read path: there an uncompressed tile is refused unless its size is a
// whole number of kilobytes (the check compares the tile's size with the
// read buffer, which is rounded up to 1024 bytes), so 48-pixel RGB tiles
// failed. libtiff reads a mapped file and never writes to it.
int mapBytes(thandle_t h, void** base, toff_t* size)
{
    auto* f = static_cast<TiffMemoryFile*>(h);
    *base = const_cast<uint8_t*>(f->bytes.data());
    *size = f->bytes.size();
    return 1;
}
void unmapNothing(thandle_t, void*, toff_t) {}
int quiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}
int countError(TIFF*, void* file, const char*, const char*, va_list)
{
    if (file)
        ++static_cast<TiffMemoryFile*>(file)->errors;
    return 1;
}

} // namespace

TIFFOpenOptions* quietTiffOptions(tmsize_t largestAllocation)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, largestAllocation);
    return options;
}

TiffFile openTiffInMemory(TiffMemoryFile& file, tmsize_t largestAllocation)
{
    // libtiff copies what it needs of the options when it opens.
    TIFFOpenOptions* options = quietTiffOptions(largestAllocation);
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, countError, &file);
    TiffFile tiff(TIFFClientOpenExt("memory", "r", &file, readBytes, writeNothing, seekBytes, closeNothing,
                                    sizeOfBytes, mapBytes, unmapNothing, options));
    TIFFOpenOptionsFree(options);
    return tiff;
}

} // namespace lumora::codecs
