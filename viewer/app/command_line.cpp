/*
 * Takes the first argument without a leading '-' as the path and makes it absolute; -a wins
 * wherever it stands, even after a path.
 */
#include "command_line.h"

#include <QDir>

namespace pelora::viewer {

StartRequest parseCommandLine(const QStringList& arguments, const QString& workingFolder)
{
    QString path;
    for (const QString& argument : arguments) {
        if (argument == u"-a")
            return StartRequest{StartRequest::AskForFolder, {}, {}};
        if (path.isEmpty() && !argument.startsWith(u'-'))
            path = argument;
    }
    if (path.isEmpty())
        return {};
    return requestForPath(QDir(workingFolder).absoluteFilePath(path));
}

} // namespace pelora::viewer
