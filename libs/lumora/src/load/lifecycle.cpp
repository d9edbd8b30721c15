// Creating, loading, attaching, saving and reading pictures.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "codecs/codec_table.h"
#include "file_version.h"
#include "load/orientation.h"
#include "model/handle.h"
#include "model/services.h"
#include "operations.h"

namespace lumora {

namespace {

// Files larger than any picture we would accept are not read at all.
constexpr uint64_t kMaxFileBytes = kMaxPixelBytes + (uint64_t{64} << 20);

// The sizes are compared first because std::equal here takes no end for b and would read past a
// shorter one. The casts keep bytes above 127 from reaching tolower as negative numbers, which it
// does not accept.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The bare format byte of the save flags becomes an extension, so both ways of naming a format
// meet in the same encoder lookup. Zero and unlisted numbers fall to ".bmp" and are not refused.
std::string_view extensionForFormat(uint32_t format)
{
    switch (format) {
    case 1:
        return ".emf";
    case 2:
        return ".gif";
    case 3:
        return ".ico";
    case 4:
        return ".jpg";
    case 5:
        return ".png";
    case 6:
        return ".tif";
    case 7:
        return ".wmf";
    default:
        return ".bmp";
    }
}

} // namespace

// Gives nullopt when the file cannot be opened, is not a regular file or is too large. An empty
// file is no failure here: it gives an empty vector, which is left to the decoder to judge.
std::optional<std::vector<uint8_t>> readWholeFile(const char* path)
{
    // O_NONBLOCK: a FIFO named like a picture must not stall the caller.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<std::vector<uint8_t>> result;
    // The checks come before the allocation, since st_size gives the length of the contents only
    // for a regular file.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && uint64_t(info.st_size) <= kMaxFileBytes) {
        std::vector<uint8_t> bytes(size_t(info.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        // If the file shrank after fstat, or a read failed, the vector is cut to the bytes that
        // did arrive, so no zero filling passes for file data.
        bytes.resize(done);
        result = std::move(bytes);
    }
    ::close(fd);
    return result;
}

std::unique_ptr<Picture> decodeBytes(std::span<const uint8_t> bytes)
{
    return codecs::decode(bytes);
}

std::unique_ptr<Picture> decodeFile(const char* path)
{
    if (!path || !*path)
        return nullptr;
    auto bytes = readWholeFile(path);
    if (!bytes)
        return nullptr;
    return codecs::decode(*bytes);
}

// The path shared by plain loads and attached bitmaps; firstState names the step that opens the
// undo record, which is made only when the handle carries one.
LumHandle* handleFromFile(uint32_t flags, const char* path, UndoAction firstState)
{
    LumHandle* handle = makeHandle(flags, decodeFile(path));
    if (handle && handle->undo)
        recordState(*handle, firstState); // the handle is returned whatever the recording gives
    return handle;
}

std::unique_ptr<Picture> clonePicture(const Picture& picture)
{
    auto copy = Picture::create(picture.width(), picture.height(), picture.bitsPerPixel(), false);
    if (!copy)
        return nullptr;
    // One copy of the whole block is enough because both pictures are created with the same width,
    // height and depth.
    std::memcpy(copy->pixels(), picture.pixels(), picture.byteSize());
    std::memcpy(copy->palette(), picture.palette(), sizeof(PaletteEntry) * 256);
    copy->setAlpha(picture.hasAlpha());
    return copy;
}

LumHandle* createImage(uint32_t flags, int32_t width, int32_t height, int32_t bitsPerPixel, uint32_t options)
{
    if (width < 1 || height < 1 || bitsPerPixel < 1)
        return nullptr;
    auto picture = Picture::create(width, height, bitsPerPixel);
    if (!picture)
        return nullptr;
    picture->setAlpha((options & LUM_OPTION_ALPHA) != 0);
    return makeHandle(flags, std::move(picture));
}

LumHandle* loadImage(uint32_t flags, const char* path)
{
    if (!path || !*path)
        return nullptr;
    // Turning needs the file's bytes twice, once for the pixels and once for the orientation tag,
    // so the upright route reads the file itself and does not go through handleFromFile.
    if (!(flags & LUM_FLAG_UPRIGHT))
        return handleFromFile(flags, path, UndoAction::Load);
    const auto bytes = readWholeFile(path);
    if (!bytes)
        return nullptr;
    LumHandle* handle = makeHandle(flags, applyOrientation(codecs::decode(*bytes), exifOrientation(*bytes)));
    if (handle && handle->undo)
        recordState(*handle, UndoAction::Load);
    return handle;
}

// The packed bitmap is written to a temporary file and loaded like any other picture, so it takes
// the same decoders and undo recording.
LumHandle* attachImage(uint32_t flags, void* packedBitmap)
{
    if (!packedBitmap)
        return nullptr;
    const auto path = createTemporaryFile();
    if (!path)
        return nullptr;
    LumHandle* handle = nullptr;
    if (writePackedBitmapFile(packedBitmap, path->c_str()))
        handle = handleFromFile(flags, path->c_str(), UndoAction::Attach);
    // Removed whether or not writing and decoding worked; the decoder was given the bytes in
    // memory, not the path.
    std::remove(path->c_str());
    return handle;
}

int32_t saveImage(uint32_t flags, LumHandle* handle, const char* path, const LumCallback* quality)
{
    const Picture* picture = pictureOf(handle);
    if (!picture || !path)
        return LUM_ERROR;
    const std::string_view pathView(path);
    std::string_view extension;
    if (flags & LUM_SAVE_BY_FORMAT) {
        extension = extensionForFormat(flags & 0xFF);
    } else {
        const size_t dot = pathView.rfind('.');
        if (dot == std::string_view::npos)
            return LUM_ERROR;
        extension = pathView.substr(dot);
    }

    // The quality question depends on the format byte alone, not on how the
    // extension was chosen.
    int32_t value = 80;
    // With a format byte of 0, "a.jpg" is saved at 80 without the question being asked. With a
    // byte of 4 and an answer of 95, "a.jpg" gets 95 but "a.jpeg" still gets 75.
    if ((flags & 0xFF) == 4 && quality && quality->function.quality)
        quality->function.quality(&value, quality->user);
    // The callback may write any number, so 150 becomes 100 and -5 becomes 0.
    value = std::clamp(value, 0, 100);

    const codecs::Codec* encoder = codecs::encoderForExtension(extension);
    if (!encoder)
        return LUM_ERROR;
    // Only ".jpg" carries the quality; every other spelling gets the encoder's
    // default (75 for JPEG).
    const int32_t used = equalsIgnoringCase(extension, ".jpg") ? value : 75;
    return encoder->encode(*picture, path, used);
}

uint32_t getColor(LumHandle* handle, int32_t x, int32_t y)
{
    const Picture* picture = pictureOf(handle);
    if (!picture)
        return 0xFFFFFFFFu;
    if (!picture->contains(x, y))
        return 0;
    return picture->colorAt(x, y);
}

// Each output pointer may be null when the caller does not want that part; on failure none of them
// is written.
int32_t getFileVersion(const char* path, uint32_t* major, uint32_t* minor, uint32_t* build,
                       uint32_t* revision)
{
    if (!path || !*path)
        return LUM_ERROR;
    const auto version = pelora::platform::readFileVersion(path);
    if (!version)
        return LUM_ERROR;
    if (major)
        *major = version->major;
    if (minor)
        *minor = version->minor;
    if (build)
        *build = version->build;
    if (revision)
        *revision = version->revision;
    return LUM_OK;
}

// Returns the full text length without the terminator, even when the buffer is null or too small,
// so a caller can ask for the length first and then pass length + 1 bytes. With 25 characters of
// text and a size of 10, the buffer gets 9 and a terminator, and the result is 25.
int32_t getCodecFilter(int32_t kind, char* buffer, uint32_t size)
{
    if (kind != LUM_FILTER_IMPORT && kind != LUM_FILTER_EXPORT)
        return LUM_ERROR;
    const std::string text = codecs::filterText(kind == LUM_FILTER_EXPORT);
    if (buffer && size > 0) {
        const size_t n = std::min<size_t>(text.size(), size - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return int32_t(text.size());
}

} // namespace lumora
