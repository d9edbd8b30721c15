#include "thumbnail_cache.h"

#include "png_texts.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelora::viewer {

namespace {

// PNG compression: the cache is written for thousands of pictures at a time,
// and deflate's fastest level (what quality 85 stands for) costs a fraction
// of its default for files about a fifth larger; writing the cache took
// most of the time a cold folder's tiles take.
constexpr int PngQuality = 85;

bool keptInUri(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case '-':
    case '.':
    case '/':
    case ':':
    case '=':
    case '@':
    case '_':
    case '~':
        return true;
    default:
        return false;
    }
}

// Makes each missing folder of path with mode 0700; the folders above the
// cache root are the user's and are left as they are.
bool makePrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) == 0 || errno == EEXIST)
        return true;
    if (errno != ENOENT)
        return false;
    const QString parent = QFileInfo(path).path();
    if (parent == path || !makePrivateFolder(parent))
        return false;
    return ::mkdir(native.constData(), 0700) == 0 || errno == EEXIST;
}

QByteArray encodePng(const QImage& image, const SourceStamp& stamp, int originalWidth, int originalHeight)
{
    // The texts go on the image itself: the writer's own text option splits
    // each at its first colon, which the keys' "::" would not survive.
    QImage tagged = image;
    tagged.setText(QStringLiteral("Thumb::URI"), QString::fromLatin1(stamp.uri));
    tagged.setText(QStringLiteral("Thumb::MTime"), QString::number(stamp.mtime));
    tagged.setText(QStringLiteral("Thumb::Size"), QString::number(stamp.size));
    if (originalWidth > 0 && originalHeight > 0) {
        tagged.setText(QStringLiteral("Thumb::Image::Width"), QString::number(originalWidth));
        tagged.setText(QStringLiteral("Thumb::Image::Height"), QString::number(originalHeight));
    }
    tagged.setText(QStringLiteral("Software"), QStringLiteral("Pelora"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(PngQuality);
    if (!writer.write(tagged))
        return {};
    return bytes;
}

// Writes bytes to a temporary name in the target's folder and renames it into
// place, so a reader sees either the old file or the whole new one.
bool writeAtomically(const QString& target, const QByteArray& bytes)
{
    static std::atomic<unsigned> serial{0};
    const QByteArray finalName = QFile::encodeName(target);
    const QByteArray temporary = finalName + ".pelora-" + QByteArray::number(::getpid()) + "-" +
                                 QByteArray::number(serial.fetch_add(1)) + ".tmp";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    bool ok = true;
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            ok = false;
            break;
        }
        data += written;
        left -= written;
    }
    // The mode given to open is cut by the umask; the cache's files are the
    // user's alone whatever the umask says.
    ok = ::fchmod(fd, 0600) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temporary.constData(), finalName.constData()) == 0)
        return true;
    ::unlink(temporary.constData());
    return false;
}

QString cachedPath(const QString& folder, const SourceStamp& stamp)
{
    return folder + u'/' + thumbnailFileName(stamp.uri);
}

// The reader's own text lookup splits keys at their first colon, so the
// texts are taken from the decoded image, which keeps them whole.
bool matchesStamp(const QImage& image, const SourceStamp& stamp)
{
    return !image.isNull() && image.text(QStringLiteral("Thumb::URI")).toLatin1() == stamp.uri &&
           image.text(QStringLiteral("Thumb::MTime")) == QString::number(stamp.mtime);
}

} // namespace

QString thumbnailRoot()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(base + QStringLiteral("/thumbnails"));
}

QString thumbnailFolder(ThumbnailSize size)
{
    return thumbnailRoot() +
           (size == ThumbnailSize::Large ? QStringLiteral("/large") : QStringLiteral("/normal"));
}

QString failureFolder()
{
    return thumbnailRoot() + QStringLiteral("/fail/pelora");
}

QByteArray fileUri(const QString& absolutePath)
{
    static const char Hex[] = "0123456789ABCDEF";
    const QByteArray bytes = QFile::encodeName(absolutePath);
    QByteArray uri("file://");
    uri.reserve(uri.size() + bytes.size() * 3);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (keptInUri(c)) {
            uri.append(ch);
        } else {
            uri.append('%');
            uri.append(Hex[c >> 4]);
            uri.append(Hex[c & 15]);
        }
    }
    return uri;
}

QString thumbnailFileName(const QByteArray& uri)
{
    return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

std::optional<SourceStamp> stampOf(const QString& absolutePath)
{
    struct stat info {};
    if (::stat(QFile::encodeName(absolutePath).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return SourceStamp{fileUri(absolutePath), static_cast<int64_t>(info.st_mtime),
                       static_cast<int64_t>(info.st_size)};
}

bool insideThumbnailCache(const QString& absolutePath)
{
    const QString root = thumbnailRoot() + u'/';
    if (absolutePath.startsWith(root))
        return true;
    // The same test on the resolved folder catches a cache reached through a
    // symbolic link; a grid asks for every file of one folder in a row, so
    // the answer is kept for the last folder.
    const QString folder = absolutePath.left(absolutePath.lastIndexOf(u'/'));
    thread_local QString lastFolder, lastRoot;
    thread_local bool lastInside = false;
    if (folder == lastFolder && root == lastRoot)
        return lastInside;
    const QString resolvedRoot = QFileInfo(thumbnailRoot()).canonicalFilePath();
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    lastFolder = folder;
    lastRoot = root;
    lastInside = !resolvedRoot.isEmpty() && !resolved.isEmpty() &&
                 (resolved == resolvedRoot || resolved.startsWith(resolvedRoot + u'/'));
    return lastInside;
}

bool thumbnailIsCurrent(ThumbnailSize size, const SourceStamp& stamp)
{
    // The texts come before the pixels; a few kilobytes hold them.
    constexpr qsizetype HeadBytes = 8192;
    QFile file(cachedPath(thumbnailFolder(size), stamp));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QHash<QByteArray, QByteArray> texts = pngTexts(file.read(HeadBytes));
    return texts.value("Thumb::URI") == stamp.uri &&
           texts.value("Thumb::MTime") == QByteArray::number(stamp.mtime);
}

QImage readThumbnail(ThumbnailSize size, const SourceStamp& stamp)
{
    QImageReader reader(cachedPath(thumbnailFolder(size), stamp), "png");
    QImage image = reader.read();
    return matchesStamp(image, stamp) ? image : QImage();
}

bool hasFailureMark(const SourceStamp& stamp)
{
    QImageReader reader(cachedPath(failureFolder(), stamp), "png");
    return matchesStamp(reader.read(), stamp);
}

bool writeThumbnail(ThumbnailSize size, const SourceStamp& stamp, const QImage& image, int originalWidth,
                    int originalHeight)
{
    if (image.isNull())
        return false;
    const int edge = edgeOf(size);
    const QImage fitted = image.width() > edge || image.height() > edge
                              ? image.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              : image;
    const QString folder = thumbnailFolder(size);
    if (!makePrivateFolder(folder))
        return false;
    const QByteArray bytes = encodePng(fitted, stamp, originalWidth, originalHeight);
    return !bytes.isEmpty() && writeAtomically(cachedPath(folder, stamp), bytes);
}

bool writeFailureMark(const SourceStamp& stamp)
{
    const QString folder = failureFolder();
    if (!makePrivateFolder(folder))
        return false;
    QImage mark(1, 1, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    const QByteArray bytes = encodePng(mark, stamp, 0, 0);
    return !bytes.isEmpty() && writeAtomically(cachedPath(folder, stamp), bytes);
}

} // namespace pelora::viewer
