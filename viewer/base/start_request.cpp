/*
 * Splits a path into folder and file name, asking the file system whether it is a folder.
 */
#include "start_request.h"

#include <QDir>
#include <QFileInfo>

namespace pelora::viewer {

StartRequest requestForPath(const QString& path)
{
    StartRequest request;
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return request;
    QString clean = QDir::cleanPath(trimmed);
    if (QFileInfo(clean).isDir()) {
        request.folder = clean;
        return request;
    }
    const qsizetype slash = clean.lastIndexOf(u'/');
    if (slash < 0) {
        request.fileName = clean;
        return request;
    }
    request.folder = clean.left(slash);
    if (request.folder.isEmpty())
        request.folder = QStringLiteral("/");
    // Keeps the slash: "/pics/a.jpg" gives "/pics" and "/a.jpg", while "/a.jpg" gives "/" and
    // "/a.jpg".
    request.fileName = clean.mid(slash);
    return request;
}

} // namespace pelora::viewer
