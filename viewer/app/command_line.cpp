/*
 * Turns the program's arguments into a start request. parseCommandLine picks one path and makes it
 * absolute; requestForPath then splits it, asking the disk only whether it is a folder.
 */
#include "command_line.h"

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
    // For "/p/a.jpg" the folder is "/p" and the name "/a.jpg"; for "/a.jpg" the left part is
    // empty, so the folder becomes "/".
    request.folder = clean.left(slash);
    if (request.folder.isEmpty())
        request.folder = QStringLiteral("/");
    request.fileName = clean.mid(slash);
    return request;
}

StartRequest parseCommandLine(const QStringList& arguments, const QString& workingFolder)
{
    QString path;
    for (const QString& argument : arguments) {
        // -a wins even after a path, since it returns at once.
        if (argument == u"-a")
            return StartRequest{1, {}, {}};
        if (path.isEmpty() && !argument.startsWith(u'-'))
            path = argument;
    }
    if (path.isEmpty())
        return {};
    return requestForPath(QDir(workingFolder).absoluteFilePath(path));
}

} // namespace pelora::viewer
