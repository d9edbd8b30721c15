#include "file_operation.h"

#include "message_ids.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace pelora::viewer {

namespace {

// Folds the system's error numbers into the few results the viewer has messages for. A read-only
// file system counts as access denied; an error not listed, such as a full disk, becomes the
// general failure.
int errnoResult(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return FileOperationAccessDenied;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
        return FileOperationInvalidPath;
    default:
        return FileOperationFailed;
    }
}

// Copies through a temporary name in the destination folder and renames it
// into place, so that an interrupted copy never leaves half a picture under
// the real name.
int copyFile(const QString& source, const QString& target)
{
    const QString partial = target + ".pelora-partial";
    QFile::remove(partial);
    if (!QFile::copy(source, partial)) {
        const int error =
            access(QFileInfo(target).absolutePath().toLocal8Bit().constData(), W_OK) != 0 ? errno : EIO;
        QFile::remove(partial);
        return errnoResult(error);
    }
    if (std::rename(partial.toLocal8Bit().constData(), target.toLocal8Bit().constData()) != 0) {
        const int error = errno;
        QFile::remove(partial);
        return errnoResult(error);
    }
    return FileOperationDone;
}

// Qt's trash writes the original path into the .trashinfo file as it is,
// while the trash's readers (file managers restoring a file) take it
// percent-encoded: a name with a "%", a space or a non-ASCII letter would
// not come back, or come back under another name. The Path line is encoded
// here when it holds the plain path (the absolute one, or the one relative
// to the top of another file system's trash).
void encodeTrashInfoPath(const QString& inTrash, const QString& original)
{
    const QFileInfo trashed(inTrash);
    const QString infoPath =
        trashed.dir().filePath(QStringLiteral("../info/%1.trashinfo").arg(trashed.fileName()));
    QFile info(infoPath);
    if (!info.open(QIODevice::ReadOnly))
        return;
    QList<QByteArray> lines = info.readAll().split('\n');
    info.close();
    const QByteArray plain = original.toUtf8();
    bool changed = false;
    for (QByteArray& line : lines) {
        if (!line.startsWith("Path="))
            continue;
        const QByteArray value = line.mid(5);
        if (value == plain || (!value.startsWith('/') && plain.endsWith("/" + value))) {
            const QByteArray encoded = QUrl::toPercentEncoding(QString::fromUtf8(value), "/");
            changed = encoded != value;
            line = "Path=" + encoded;
        }
        break;
    }
    if (!changed)
        return;
    QSaveFile out(infoPath);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(lines.join('\n'));
        out.commit();
    }
}

} // namespace

int runFileOperation(FileOperationKind kind, const QString& source, const QString& destination,
                     unsigned flags, const ConfirmFunction& confirm)
{
    const QFileInfo from(source);
    if (source.isEmpty() || !from.exists())
        return FileOperationInvalidPath;
    if ((flags & FileOperationFilesOnly) != 0 && !from.isFile())
        return FileOperationInvalidPath;

    if (kind == FileOperationKind::Delete) {
        const bool toTrash = (flags & FileOperationAllowUndo) != 0;
        if (confirm && !confirm(toTrash ? QuestionTrash : QuestionDelete, from.fileName(), QString()))
            return FileOperationCancelled;
        if (toTrash) {
            // The home trash lives in the data folder; without that folder
            // Qt may settle on a trash relative to the working folder, so
            // make sure it exists and take back anything trashed elsewhere.
            QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
            QString inTrash;
            if (QFile::moveToTrash(source, &inTrash)) {
                if (QFileInfo(inTrash).isAbsolute()) {
                    encodeTrashInfoPath(inTrash, from.absoluteFilePath());
                    return FileOperationDone;
                }
                QFile::rename(inTrash, source);
                return FileOperationFailed;
            }
            const QByteArray parent = from.absolutePath().toLocal8Bit();
            return access(parent.constData(), W_OK) != 0 ? errnoResult(errno) : FileOperationFailed;
        }
        if (::unlink(source.toLocal8Bit().constData()) != 0)
            return errnoResult(errno);
        return FileOperationDone;
    }

    const QFileInfo folder(destination);
    if (destination.isEmpty() || !folder.exists())
        return FileOperationInvalidPath;
    if (!folder.isDir())
        return FileOperationDestinationIsFile;
    const QString target = QDir(destination).filePath(from.fileName());
    const QFileInfo to(target);
    if (to.exists() && to.canonicalFilePath() == from.canonicalFilePath())
        return FileOperationSameFile;
    if (to.exists()) {
        if (to.isDir())
            return FileOperationDestinationIsFile;
        if (confirm && !confirm(QuestionReplace, from.fileName(), destination))
            return FileOperationCancelled;
    }
    if (access(destination.toLocal8Bit().constData(), W_OK) != 0)
        return errnoResult(errno);

    if (kind == FileOperationKind::Move) {
        if (std::rename(source.toLocal8Bit().constData(), target.toLocal8Bit().constData()) == 0)
            return FileOperationDone;
        if (errno != EXDEV)
            return errnoResult(errno);
        // Another file system: copy, then remove the original.
        const int copied = copyFile(source, target);
        if (copied != FileOperationDone)
            return copied;
        if (::unlink(source.toLocal8Bit().constData()) != 0)
            return errnoResult(errno);
        return FileOperationDone;
    }
    return copyFile(source, target);
}

int messageForFileOperation(int result)
{
    switch (result) {
    case FileOperationDone:
    case FileOperationCancelled:
        return 0;
    case FileOperationSameFile:
        return message::AlreadyInFolder;
    case FileOperationStopped:
        return message::FileOperationStopped;
    case FileOperationAccessDenied:
        return message::FileNotPermitted;
    case FileOperationInvalidPath:
        return message::PathNotValid;
    case FileOperationDestinationIsFile:
        return message::DestinationIsFile;
    default:
        return message::FileOperationFailed;
    }
}

} // namespace pelora::viewer
