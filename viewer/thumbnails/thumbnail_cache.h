// The desktop's shared thumbnail cache, as file managers and other viewers
// keep it: $XDG_CACHE_HOME/thumbnails/normal (at most 128 pixels a side) and
// large (256), one PNG per picture named by the MD5 of the picture's file URI,
// carrying the URI and the picture's modification time in the text chunks
// Thumb::URI and Thumb::MTime. A thumbnail whose time differs from the file's
// is stale. Failures are remembered under fail/pelora, so a broken file is
// not decoded again each time its folder opens.
//
// Every function may run on any thread: nothing here keeps state.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>

namespace pelora::viewer {

enum class ThumbnailSize { Normal = 128, Large = 256 };

inline int edgeOf(ThumbnailSize size)
{
    return static_cast<int>(size);
}

// $XDG_CACHE_HOME/thumbnails, or ~/.cache/thumbnails when the variable is
// unset or not absolute.
QString thumbnailRoot();
// The folder of one size ("normal", "large").
QString thumbnailFolder(ThumbnailSize size);
// The folder of this program's failure marks.
QString failureFolder();

// file:// followed by the absolute path's UTF-8 bytes, escaped as the
// desktop's own file-name-to-URI conversion escapes them, so that the hash,
// and with it the cache entry, is the one other programs find.
QByteArray fileUri(const QString& absolutePath);
// The MD5 of the URI in lower-case hex, plus ".png".
QString thumbnailFileName(const QByteArray& uri);

// What identifies the version of the picture a thumbnail was made from.
struct SourceStamp {
    QByteArray uri;
    int64_t mtime = 0; // whole seconds
    int64_t size = 0;
};
// Empty when the file cannot be read.
std::optional<SourceStamp> stampOf(const QString& absolutePath);

// Whether path lies inside the thumbnail cache; thumbnails of the cache's own
// files are never written.
bool insideThumbnailCache(const QString& absolutePath);

// The cached thumbnail of the picture, or a null image when there is none or
// it is stale (its URI or MTime differs, or it is not a readable PNG).
QImage readThumbnail(ThumbnailSize size, const SourceStamp& stamp);
// Whether the cache holds a current thumbnail, read from the entry's texts
// alone (its pixels are not decoded).
bool thumbnailIsCurrent(ThumbnailSize size, const SourceStamp& stamp);
// Whether a failure mark for this version of the picture exists.
bool hasFailureMark(const SourceStamp& stamp);

// Writes the thumbnail (scaled down to the size's edge if it is larger) to a
// temporary name beside its place, mode 0600, then renames it there;
// folders are made with mode 0700. False when any step failed (nothing is
// left behind then).
bool writeThumbnail(ThumbnailSize size, const SourceStamp& stamp, const QImage& image, int originalWidth = 0,
                    int originalHeight = 0);
// Writes a 1 x 1 failure mark for this version of the picture.
bool writeFailureMark(const SourceStamp& stamp);

} // namespace pelora::viewer
